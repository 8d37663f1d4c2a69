#!/usr/bin/env python3
"""Runs the benchmark queries and prints the result table (called by run.sh)."""

import argparse
import collections
import json
import os
import platform
import re
import shlex
import subprocess
import sys
import tempfile

RARE = "quuxRarity42"
JA_WORD = "検索エンジン"
JA_CODECS = {"sjis": "cp932", "eucjp": "euc_jp", "jis": "iso2022_jp", "utf8": "utf-8-sig",
             "utf8bom": "utf-8-sig", "utf16le": "utf-16", "utf16be": "utf-16",
             "utf32le": "utf-32", "utf32be": "utf-32"}
ENV = dict(os.environ, LC_ALL="C.UTF-8")
PEERS = ["rg", "grep", "ugrep"]


def sh(cmd, **kw):
    return subprocess.run(cmd, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def category(root, path):
    rel = os.path.relpath(path, root)
    first = rel.split(os.sep)[0]
    if first.startswith("zz_") or "-" in first:
        return first
    return "other"


class Query:
    def __init__(self, name, sub, ours, peer, pattern, grep_peer=None):
        self.name, self.sub, self.ours, self.peer, self.pattern = name, sub, ours, peer, pattern
        self.grep_peer = peer if grep_peer is None else grep_peer


def commands(q, bin_, root):
    ours = [bin_, "--mask", "*.*", "--max-size", "2047"] + q.ours + [q.pattern, root]
    return {
        "ours": ours,
        "rg": ["rg", "-uuu", "-n"] + q.peer + ["-e", q.pattern, root],
        "grep": ["grep", "-r", "-n"] + q.grep_peer + ["-e", q.pattern, root],
        "ugrep": ["ugrep", "-r", "-n"] + q.grep_peer + ["-e", q.pattern, root],
    }


def count_ours(cmd, root):
    """Hit lines per category from the result text; also the read errors and
    the number of binary files skipped (one line on stderr)."""
    per = collections.Counter()
    cat = None
    # stderr goes to a file: a tree with many refused files writes more
    # than a pipe holds while stdout is still being read.
    with tempfile.TemporaryFile() as errfile:
        with subprocess.Popen(cmd, env=ENV, stdout=subprocess.PIPE, stderr=errfile) as p:
            for raw in p.stdout:
                if raw.startswith(b"::"):
                    cat = category(root, raw[2:].rstrip(b"\n").decode("utf-8", "replace"))
                elif raw.startswith(b"  "):
                    per[cat] += 1
        errfile.seek(0)
        err = errfile.read().decode("utf-8", "replace")
    errors = [l for l in err.splitlines() if l.startswith("Error ")]
    binary = 0
    for l in err.splitlines():
        m = re.match(r"Skipped (\d+) binary files$", l)
        if m:
            binary = int(m.group(1))
    return per, (errors, binary)


def count_peer(tool, cmd, root):
    """Hit lines per category from the tool's -c output."""
    cmd = [c for c in cmd if c != "-n"]
    cmd.insert(1, "-c")
    out = sh(cmd).stdout.decode("utf-8", "replace")
    per = collections.Counter()
    for line in out.splitlines():
        path, _, n = line.rpartition(":")
        if path and n.isdigit():
            per[category(root, path)] += int(n)
    return per


def hyperfine(cmds, runs):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as tmp:
        out = tmp.name
    args = ["hyperfine", "-N", "-i", "--style", "none", "--output", "pipe", "--warmup", "1", "--runs", str(runs),
            "--export-json", out] + [shlex.join(c) for c in cmds]
    subprocess.run(args, env=ENV, stdout=subprocess.DEVNULL, check=True)
    with open(out) as f:
        data = json.load(f)
    os.unlink(out)
    return [r["mean"] for r in data["results"]]


def expected_ja(root, word):
    """Lines holding the Japanese word, decoded as the engine does: CRLF read
    as LF, then split at LF only (so a CR-only file is one line)."""
    per = collections.Counter()
    for d in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, d)):
            continue
        codec = JA_CODECS[d.split("-")[0]]
        for name in os.listdir(os.path.join(root, d)):
            with open(os.path.join(root, d, name), "rb") as f:
                text = f.read().decode(codec).replace("\r\n", "\n").replace("\r", "\n")
            per[d] += sum(1 for line in text.split("\n") if word in line)
    return per


def max_rss_kib(cmd, out_path):
    with open(out_path, "wb") as out:
        p = subprocess.run(["/usr/bin/time", "-v"] + cmd, env=ENV, stdout=out, stderr=subprocess.PIPE)
    m = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", p.stderr)
    return int(m.group(1)) if m else -1


def version(cmd):
    try:
        return sh(cmd).stdout.decode().splitlines()[0]
    except (OSError, IndexError):
        return "?"


REAL_JA_WORD = "ファイル"


def print_header(runs):
    nproc = os.cpu_count()
    print("machine: %s, nproc = %d; %s; %s; %s; %s" % (
        platform.machine(), nproc, version(["rg", "--version"]), version(["grep", "--version"]),
        version(["ugrep", "--version"]), version(["hyperfine", "--version"])))
    print("warm cache, hyperfine --warmup 1 --runs %d --output pipe, mean wall time" % runs)
    print("morfind-grep runs with --mask '*.*' --max-size 2047 (every file); peers: rg -uuu, grep -r, ugrep -r")
    print()
    header = ("| corpus | query | hit lines ours | rg | grep | ugrep | ours s | rg s | grep s | ugrep s"
              " | ours/rg | ours/grep | ours/ugrep |")
    print(header)
    print("|" + "---|" * (header.count("|") - 1))


def run_queries(label, queries, bin_, corpus, runs):
    """One table row per query; answers the per-category hit counts and the
    read errors of each query."""
    breakdowns, errors_seen = {}, {}
    for q in queries:
        root = os.path.join(corpus, q.sub)
        cmds = commands(q, bin_, root)
        times = hyperfine([cmds[t] for t in ["ours"] + PEERS], runs)
        ours, errors = count_ours(cmds["ours"], root)
        counts = {"ours": ours}
        for t in PEERS:
            counts[t] = count_peer(t, cmds[t], root)
        breakdowns[q.name] = counts
        errors_seen[q.name] = errors
        tot = {t: sum(c.values()) for t, c in counts.items()}
        print("| %s | %s | %d | %d | %d | %d | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f |" % (
            label, q.name, tot["ours"], tot["rg"], tot["grep"], tot["ugrep"], times[0], times[1], times[2],
            times[3], times[0] / times[1], times[0] / times[2], times[0] / times[3]))
        sys.stdout.flush()
    return breakdowns, errors_seen


def line_count_row(label, bin_, src, runs):
    """Line-count mode against wc -l, both over every file of src."""
    nproc = os.cpu_count()
    ours_lc = [bin_, "--count-lines", "--mask", "*.*", "--max-size", "2047", src]
    wc = ["sh", "-c", "find %s -type f -print0 | xargs -0 -P %d -n 512 wc -l" % (shlex.quote(src), nproc)]
    t_ours, t_wc = hyperfine([ours_lc, wc], runs)
    last = sh(ours_lc).stdout.decode("utf-8", "replace").rstrip("\n").splitlines()[-1]
    m = re.search(r"合計行数 ([\d,]+)  該当ファイル数 ([\d,]+)", last)
    wc_lines, wc_files = 0, 0
    for line in sh(wc).stdout.decode("utf-8", "replace").splitlines():
        n, _, name = line.strip().partition(" ")
        if name != "total" and n.isdigit():
            wc_lines += int(n)
            wc_files += 1
    print("| %s | line count (wc -l) | %s lines / %s files | wc: %d lines + %d files = %d | | | %.3f | wc %.3f"
          " | | | ours/wc %.2f | | |" % (
              label, m.group(1) if m else "?", m.group(2) if m else "?", wc_lines, wc_files,
              wc_lines + wc_files, t_ours, t_wc, t_ours / t_wc))
    sys.stdout.flush()


def ja_breakdown(title, root, word, counts):
    print(title)
    print("| folder | expected | ours | rg | grep | ugrep |")
    print("|---|---|---|---|---|---|")
    exp = expected_ja(root, word)
    for d in sorted(exp):
        print("| %s | %d | %d | %d | %d | %d |" % (d, exp[d], counts["ours"][d], counts["rg"][d], counts["grep"][d],
                                             counts["ugrep"][d]))
    print()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--grep-bin", required=True)
    ap.add_argument("--corpus", required=True, help="the generated corpus (gencorpus.py)")
    ap.add_argument("--real", help="the corpus of real files (realcorpus.py)")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    bin_ = os.path.abspath(args.grep_bin)
    corpus = os.path.abspath(args.corpus)

    queries = [
        Query("rare literal", "src", [], ["-F"], RARE),
        Query("common literal", "src", [], ["-F"], "buffer"),
        Query("literal, ignore case", "src", ["-i"], ["-F", "-i"], "errorhandler"),
        Query("regexp mode + ignore case, plain word", "src", ["-E", "-i"], ["-i"], "errorhandler",
              grep_peer=["-E", "-i"]),
        Query("regular expression", "src", ["-E"], [], "[a-z]+_count *= *[0-9]+", grep_peer=["-E"]),
        Query("japanese word, all encodings", "ja", [], ["-F"], JA_WORD),
    ]
    real_queries = [
        Query("rare literal", "tree", [], ["-F"], "sched_setattr"),
        Query("common literal", "tree", [], ["-F"], "return"),
        Query("literal, ignore case", "tree", ["-i"], ["-F", "-i"], "filename"),
        Query("regexp mode + ignore case, plain word", "tree", ["-E", "-i"], ["-i"], "filename",
              grep_peer=["-E", "-i"]),
        Query("regular expression", "tree", ["-E"], [], "[a-z]+_size *= *[0-9]+", grep_peer=["-E"]),
        Query("japanese word, all encodings", "ja", [], ["-F"], REAL_JA_WORD),
    ]

    print("generated corpus: %s" % corpus)
    if args.real:
        print("real corpus: %s (tree/: system headers, Python standard library, /usr/share/doc;"
              " ja/: Japanese manual pages and the SKK dictionary in every encoding)" % os.path.abspath(args.real))
    print_header(args.runs)
    breakdowns, errors_seen = run_queries("generated", queries, bin_, corpus, args.runs)
    line_count_row("generated", bin_, os.path.join(corpus, "src"), args.runs)
    real = None
    if args.real:
        real = os.path.abspath(args.real)
        real_breakdowns, real_errors = run_queries("real", real_queries, bin_, real, args.runs)
        line_count_row("real", bin_, os.path.join(real, "tree"), args.runs)
    print()
    print("The engine counts the parts of a file split at LF (one more than wc's line feeds);"
          " binary files are not counted by morfind-grep.")
    print()

    print("Generated corpus, hit lines by folder (zz_binary: files with zero bytes;"
          " zz_big: text over the default 1 MiB limit):")
    print("| query | folder | ours | rg | grep | ugrep |")
    print("|---|---|---|---|---|---|")
    for q in queries[:2]:
        c = breakdowns[q.name]
        for cat in ["other", "zz_binary", "zz_big"]:
            print("| %s | %s | %d | %d | %d | %d |" % (q.name, cat, c["ours"][cat], c["rg"][cat],
                                                 c["grep"][cat], c["ugrep"][cat]))
    errors, binary = errors_seen[queries[0].name]
    print("morfind-grep refused %d files of the rare-literal run (read-error block on stderr), e.g. %s;"
          " skipped %d binary files" % (len(errors), errors[:1], binary))
    print()

    ja_breakdown("Generated corpus, Japanese word by encoding (expected: decoded, split at LF as the engine does):",
                 os.path.join(corpus, "ja"), JA_WORD, breakdowns[queries[-1].name])
    if real:
        errors, binary = real_errors[real_queries[0].name]
        print("Real corpus: morfind-grep refused %d files of the rare-literal run, e.g. %s;"
              " skipped %d binary files" % (len(errors), errors[:1], binary))
        print()
        ja_breakdown("Real corpus, \"%s\" by encoding (expected: decoded, split at LF as the engine does):"
                     % REAL_JA_WORD, os.path.join(real, "ja"), REAL_JA_WORD, real_breakdowns[real_queries[-1].name])

    # Peak memory of a search with 1,000,000 hit lines against its result text.
    million = os.path.join(corpus, "million")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.txt")
        rss = max_rss_kib([bin_, "--mask", "*.*", "hitword", million], out)
        size = os.path.getsize(out)
        with open(out, "rb") as f:
            hits = sum(1 for line in f if line.startswith(b"  "))
        rg_rss = max_rss_kib(["rg", "-uuu", "-n", "-F", "hitword", million], out)
        rg_size = os.path.getsize(out)
    print("Peak memory, 1,000,000 hit lines: ours %d hit lines, result text %.1f MiB, max RSS %.1f MiB,"
          " ratio %.2f; rg max RSS %.1f MiB for %.1f MiB of output" % (
              hits, size / 1048576.0, rss / 1024.0, rss * 1024.0 / size, rg_rss / 1024.0, rg_size / 1048576.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
