#!/usr/bin/env python3
"""Benchmark corpus made of real files found on a Debian machine.

Layout below the output folder:
  tree/include/  a copy of /usr/include;
  tree/python/   a copy of the Python standard library (/usr/lib/python3.N);
  tree/doc/      a copy of /usr/share/doc, compressed and binary files as
                 they are;
  ja/<encoding>-<linebreak>/  real Japanese documents (the Japanese manual
                 pages, decompressed, and the SKK dictionary) converted into
                 every supported encoding; LF as the documents have it, and
                 CRLF for Shift-JIS and UTF-16LE as Windows editors write them.
Only regular files are copied (no symbolic links), so every tool sees the same
files. The Japanese packages come from Debian (manpages-ja, manpages-ja-dev,
skkdic; bash tools/setup.sh --bench installs them).
"""

import argparse
import glob
import gzip
import os
import shutil
import sys

SOURCES = [("include", "/usr/include"), ("doc", "/usr/share/doc")]
JA_SOURCES = ["/usr/share/man/ja", "/usr/share/skk/SKK-JISYO.L"]

ENCODINGS = [  # folder name, python codec, byte-order mark
    ("sjis", "cp932", b""),
    ("eucjp", "euc_jp", b""),
    ("jis", "iso2022_jp", b""),
    ("utf8", "utf-8", b""),
    ("utf8bom", "utf-8", b"\xef\xbb\xbf"),
    ("utf16le", "utf-16-le", b"\xff\xfe"),
    ("utf16be", "utf-16-be", b"\xfe\xff"),
    ("utf32le", "utf-32-le", b"\xff\xfe\x00\x00"),
    ("utf32be", "utf-32-be", b"\x00\x00\xfe\xff"),
]
CRLF_TOO = {"sjis", "utf16le"}
# Characters the legacy Japanese codecs and Qt's decode differently (wave
# dash, full-width minus and the like) would make the expected counts differ
# between encodings; they become "?" in every encoding alike.
LEGACY = ["cp932", "shift_jis", "euc_jp", "iso2022_jp"]


def python_stdlib():
    found = sorted(glob.glob("/usr/lib/python3.[0-9]*"), key=lambda p: [int(x) for x in p.rsplit(".", 1)[1:]])
    found = [p for p in found if os.path.isfile(os.path.join(p, "os.py"))]
    return found[-1] if found else None


def copy_regular(src, dst):
    files, size = 0, 0
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        rel = os.path.relpath(dirpath, src)
        for name in sorted(filenames):
            s = os.path.join(dirpath, name)
            if os.path.islink(s) or not os.path.isfile(s):
                continue
            d = os.path.join(dst, rel, name)
            os.makedirs(os.path.dirname(d), exist_ok=True)
            try:
                shutil.copyfile(s, d)
            except OSError:
                continue
            files += 1
            size += os.path.getsize(d)
    return files, size


def legacy_safe(text, known={}):
    out = []
    for ch in text:
        safe = known.get(ch)
        if safe is None:
            try:
                for codec in LEGACY:
                    ch.encode(codec)
                safe = ch
            except UnicodeEncodeError:
                safe = "?"
            known[ch] = safe
        out.append(safe)
    return "".join(out)


def ja_documents(budget_chars):
    """(name, text) of the Japanese documents, up to about budget_chars."""
    docs = []
    pages = sorted(glob.glob(os.path.join(JA_SOURCES[0], "**", "*.gz"), recursive=True))
    for p in pages:
        try:
            with gzip.open(p, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-8")
        except (OSError, UnicodeDecodeError):
            continue
        docs.append((os.path.relpath(p, JA_SOURCES[0]).replace(os.sep, "_")[:-3] + ".txt", text))
    skk = JA_SOURCES[1]
    if os.path.isfile(skk):
        with open(skk, "rb") as f:
            docs.append(("SKK-JISYO.L.txt", f.read().decode("euc_jp", "replace")))
    total = sum(len(t) for _, t in docs)
    if total > budget_chars:
        # Every n-th page, so that all sections stay represented; the
        # dictionary (last) always stays.
        step = max(1, int(total / budget_chars + 0.999))
        docs = docs[:-1][::step] + docs[-1:]
    return docs


def gen_ja(root, budget_chars):
    docs = ja_documents(budget_chars)
    if not docs:
        print("realcorpus: no Japanese documents found; install manpages-ja and skkdic", file=sys.stderr)
        return 0, 0
    written, n = 0, 0
    for name, text in docs:
        text = legacy_safe(text.replace("\r\n", "\n"))
        for enc, codec, bom in ENCODINGS:
            for lbname, lb in [("lf", "\n")] + ([("crlf", "\r\n")] if enc in CRLF_TOO else []):
                data = bom + text.replace("\n", lb).encode(codec)
                path = os.path.join(root, "ja", "%s-%s" % (enc, lbname), name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
                written += len(data)
                n += 1
    return written, n


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True)
    ap.add_argument("--ja-mb", type=int, default=8, help="Japanese source text in millions of characters")
    args = ap.parse_args()
    sources = list(SOURCES)
    stdlib = python_stdlib()
    if stdlib:
        sources.insert(1, ("python", stdlib))
    for name, src in sources:
        files, size = copy_regular(src, os.path.join(args.out, "tree", name))
        print("%-8s %6d files %8.1f MB  from %s" % (name, files, size / 1048576.0, src))
    size, files = gen_ja(args.out, args.ja_mb * 1000 * 1000)
    print("%-8s %6d files %8.1f MB  from %s" % ("ja", files, size / 1048576.0, " ".join(JA_SOURCES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
