#!/usr/bin/env python3
"""Deterministic benchmark corpus for morfind-grep.

Layout below the output folder:
  src/       source-like text in thousands of folders (about 80 % of the size),
             with the rare and the case-varied words planted at known places;
  src/zz_binary/  files with zero bytes (some hold the searched words);
  src/zz_big/     text files over the default 1 MiB size limit;
  ja/<encoding>-<linebreak>/  Japanese text in every supported encoding and
             line-break style (CRLF, LF, CR);
  million/   1,000,000 lines holding "hitword", for the peak-memory run.
The same seed and size always give the same bytes.
"""

import argparse
import os
import random
import sys

RARE = "quuxRarity42"

IDENTS = ["buffer", "index", "count", "value", "result", "node", "item", "config", "handle",
          "context", "length", "offset", "source", "target", "stream", "status", "entry",
          "request", "response", "cache", "parser", "token", "width", "height", "name"]
TYPES = ["int", "long", "size_t", "char *", "const Widget &", "QString", "double", "bool",
         "std::vector<int>", "uint8_t"]
FUNCS = ["compute", "update", "process", "reset", "parse_header", "read_block", "flush",
         "lookup", "insert", "remove_all", "emit_event", "validate", "encode", "decode"]
COMMENTS = ["TODO: check the bounds first", "the caller owns the buffer", "see the note above",
            "keep this in sync with the table", "fast path for small inputs",
            "never returns a negative value", "locks the queue while it copies",
            "this is called on the worker thread"]
CASE_VARIANTS = ["ErrorHandler", "errorhandler", "ERRORHANDLER", "errorHandler", "Errorhandler"]


def source_line(rng):
    k = rng.random()
    a, b = rng.choice(IDENTS), rng.choice(IDENTS)
    if k < 0.18:
        return "    return %s;" % a
    if k < 0.32:
        return "    %s %s = %s(%s, %d);" % (rng.choice(TYPES), a, rng.choice(FUNCS), b, rng.randrange(100))
    if k < 0.42:
        return "    if (%s->%s > %d) {" % (a, b, rng.randrange(4096))
    if k < 0.50:
        return "    // %s" % rng.choice(COMMENTS)
    if k < 0.56:
        return "    }"
    if k < 0.61:
        return ""
    if k < 0.66:
        return "    %s_count = %d;" % (a, rng.randrange(1000))
    if k < 0.70:
        return "    for (int i = 0; i < %s.size(); ++i)" % a
    if k < 0.705:
        return "    %s.on%s(%s);" % (a, rng.choice(CASE_VARIANTS), b)
    if k < 0.78:
        return "        %s[i] = %s(%s[i]);" % (a, rng.choice(FUNCS), b)
    if k < 0.86:
        return "static %s %s_%s(%s %s)" % (rng.choice(TYPES), rng.choice(FUNCS), a, rng.choice(TYPES), b)
    if k < 0.93:
        return "    log_debug(\"%s: %%d\", %s);" % (rng.choice(COMMENTS), b)
    return "#define %s_%s %d" % (a.upper(), b.upper(), rng.randrange(65536))


# Characters that all of cp932, euc_jp and iso2022_jp encode alike and that
# Qt's codecs decode the same way (no wave dash, no full-width minus).
JA_WORDS = ["日本語", "文章", "設定", "ファイル", "読み込み", "東京", "天気", "晴れ", "曇り",
            "会議", "資料", "作成", "確認", "開発", "環境", "変更", "記録", "表示", "画面",
            "入力", "出力", "処理", "時間", "結果", "文字列", "漢字", "ひらがな", "カタカナ",
            "検索", "エンジン", "不要", "可能", "問題", "解決", "方法", "説明", "最初", "最後"]
JA_PARTICLES = ["は", "が", "を", "に", "で", "と", "の", "も", "から", "まで"]
JA_ENDINGS = ["です。", "ます。", "でした。", "しました。", "でしょう。", "ください。", "。"]
JA_WORD = "検索エンジン"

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
LINEBREAKS = [("crlf", "\r\n"), ("lf", "\n"), ("cr", "\r")]


def ja_line(rng):
    parts = []
    for _ in range(rng.randrange(2, 7)):
        parts.append(rng.choice(JA_WORDS) + rng.choice(JA_PARTICLES))
    if rng.random() < 0.05:
        parts.insert(rng.randrange(len(parts) + 1), JA_WORD + "を")
    if rng.random() < 0.2:
        parts.append(" value=%d " % rng.randrange(1000))
    return "".join(parts) + rng.choice(JA_ENDINGS)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def gen_src(root, rng, budget):
    pool = [source_line(rng) for _ in range(50000)]
    exts = [".c", ".h", ".cpp", ".py", ".js", ".java", ".txt", ".md", ""]
    folders = []
    for m in range(30):
        for p in range(10):
            for s in range(10):
                folders.append("src/mod%02d/pkg%d/sub%d" % (m, p, s))
    written = 0
    n = 0
    rare_every = 257
    while written < budget:
        folder = folders[n % len(folders)]
        ext = exts[n % len(exts)]
        name = ("file%05d%s" % (n, ext)) if ext else ("Makefile%05d" % n)
        lines = rng.choices(pool, k=rng.randrange(40, 400))
        if n % rare_every == 0:
            lines.insert(rng.randrange(len(lines) + 1), "    /* %s marks this spot */" % RARE)
        data = ("\n".join(lines) + "\n").encode("ascii")
        write(os.path.join(root, folder, name), data)
        written += len(data)
        n += 1
    return written, n


def gen_binary(root, rng, budget):
    written, n = 0, 0
    while written < budget:
        chunk = bytearray(rng.randbytes(64 * 1024))
        chunk[16:20] = b"\0\0\0\0"   # within the first bytes the probe examines
        if n % 4 == 0:
            at = rng.randrange(1024, len(chunk) - 64)
            chunk[at:at + 40] = ("\n    return %s; // %s\n" % ("buffer", RARE)).encode("ascii")[:40].ljust(40, b" ")
        write(os.path.join(root, "src/zz_binary/blob%04d.bin" % n), bytes(chunk))
        written += len(chunk)
        n += 1
    return written, n


def gen_big(root, rng, budget):
    pool = [source_line(rng) for _ in range(5000)]
    written, n = 0, 0
    while written < budget:
        lines = rng.choices(pool, k=120000)          # about 4 MiB each
        lines.insert(len(lines) // 2, "    /* %s in a big file */" % RARE)
        data = ("\n".join(lines) + "\n").encode("ascii")
        write(os.path.join(root, "src/zz_big/big%02d.c" % n), data)
        written += len(data)
        n += 1
    return written, n


def gen_ja(root, rng, budget):
    per_variant = max(1, budget // (len(ENCODINGS) * len(LINEBREAKS)) // 16000)
    written, n = 0, 0
    for i in range(per_variant):
        lines = [ja_line(rng) for _ in range(rng.randrange(150, 300))]
        for enc, codec, bom in ENCODINGS:
            for lbname, lb in LINEBREAKS:
                data = bom + (lb.join(lines) + lb).encode(codec)
                write(os.path.join(root, "ja/%s-%s/doc%04d.txt" % (enc, lbname, i)), data)
                written += len(data)
                n += 1
    return written, n


def gen_million(root):
    files, per_file = 250, 4000
    for f in range(files):
        data = "".join("    value = compute(hitword, %d); // entry %d of file %d\n" % (i, i, f)
                       for i in range(per_file))
        write(os.path.join(root, "million/part%03d/m%03d.c" % (f % 25, f)), data.encode("ascii"))
    return files * per_file


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default="/tmp/morfind-corpus")
    ap.add_argument("--size-mb", type=int, default=300, help="approximate size of src/ and ja/ together")
    ap.add_argument("--seed", type=int, default=20240601)
    args = ap.parse_args()

    total = args.size_mb * 1024 * 1024
    rng = random.Random(args.seed)
    stats = {}
    stats["src"] = gen_src(args.out, rng, int(total * 0.80))
    stats["binary"] = gen_binary(args.out, rng, int(total * 0.02))
    stats["big"] = gen_big(args.out, rng, int(total * 0.05))
    stats["ja"] = gen_ja(args.out, rng, int(total * 0.13))
    lines = gen_million(args.out)
    for k, (size, count) in stats.items():
        print("%-7s %6d files %8.1f MB" % (k, count, size / 1048576.0))
    print("million %d hit lines" % lines)
    with open(os.path.join(args.out, ".corpus-id"), "w") as f:
        f.write("%d %d\n" % (args.size_mb, args.seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
