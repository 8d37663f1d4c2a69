#!/usr/bin/env python3
"""Deterministic fixtures for the benchmark beside the corpora.

  --big DIR    one text file of exactly 1 GiB, DIR/one-gib.txt: source-like
               ASCII lines (the generated corpus's), about one line in a
               hundred Japanese UTF-8 text (a few hold the Japanese word),
               the rare word on 32 lines spread over the file;
  --tiny DIR   200,000 tiny files (3 to 8 lines each) in 200 folders, the
               rare word in every 50th file.
Each fixture is written into DIR.partial and renamed when complete, with an
id file inside, so a reader never sees half of one; run.sh makes each only
when its id is missing or stale, and keeps it for later runs. Two runs
started at once take turns on DIR.lock, so the second finds the fixture made.
"""

import argparse
import fcntl
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gencorpus  # noqa: E402  (the line generators, so the fixtures read like the corpus)

RARE = gencorpus.RARE
BIG_ID = "one-gib 1"
TINY_ID = "tiny 200000 1"
GIB = 1 << 30
BIG_RARE_LINES = 32
TINY_FILES, TINY_FOLDERS, TINY_RARE_EVERY = 200000, 200, 50


def fresh(out):
    partial = out + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    os.makedirs(partial)
    return partial


def publish(partial, out, ident):
    with open(os.path.join(partial, ".fixture-id"), "w") as f:
        f.write(ident + "\n")
    shutil.rmtree(out, ignore_errors=True)
    os.rename(partial, out)


def gen_big(out, seed):
    rng = random.Random(seed)
    pool = [gencorpus.source_line(rng) for _ in range(50000)]
    ja = [gencorpus.ja_line(rng) for _ in range(5000)]
    block_lines = 65536
    partial = fresh(out)
    written, rare_at = 0, GIB // BIG_RARE_LINES // 2
    with open(os.path.join(partial, "one-gib.txt"), "wb") as f:
        while written < GIB:
            lines = rng.choices(pool, k=block_lines)
            for _ in range(block_lines // 100):
                lines[rng.randrange(block_lines)] = rng.choice(ja)
            data = ("\n".join(lines) + "\n").encode("utf-8")
            if written <= rare_at < written + len(data):
                cut = data.index(b"\n", rare_at - written) + 1
                data = data[:cut] + ("    /* %s in the big file */\n" % RARE).encode("ascii") + data[cut:]
                rare_at += GIB // BIG_RARE_LINES
            if written + len(data) >= GIB:
                # The last line fills the file up to 1 GiB exactly.
                keep = data.rindex(b"\n", 0, GIB - written - 1) + 1
                data = data[:keep] + b"#" * (GIB - written - keep - 1) + b"\n"
            f.write(data)
            written += len(data)
    publish(partial, out, BIG_ID)
    print("big     1 file  %8.1f MB, %d rare lines" % (written / 1048576.0, BIG_RARE_LINES))


def gen_tiny(out, seed):
    rng = random.Random(seed)
    pool = [gencorpus.source_line(rng) for _ in range(5000)]
    partial = fresh(out)
    per_folder = TINY_FILES // TINY_FOLDERS
    size = 0
    for d in range(TINY_FOLDERS):
        folder = os.path.join(partial, "d%03d" % d)
        os.makedirs(folder)
        for i in range(per_folder):
            n = d * per_folder + i
            lines = rng.choices(pool, k=rng.randrange(3, 9))
            if n % TINY_RARE_EVERY == 0:
                lines.insert(rng.randrange(len(lines) + 1), "    // %s" % RARE)
            data = ("\n".join(lines) + "\n").encode("ascii")
            with open(os.path.join(folder, "f%06d.c" % n), "wb") as f:
                f.write(data)
            size += len(data)
    publish(partial, out, TINY_ID)
    print("tiny    %d files %8.1f MB, %d with the rare word" % (TINY_FILES, size / 1048576.0,
                                                              TINY_FILES // TINY_RARE_EVERY))


def current(out, ident):
    try:
        with open(os.path.join(out, ".fixture-id")) as f:
            return f.read().strip() == ident
    except OSError:
        return False


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--big", help="folder of the 1 GiB file")
    ap.add_argument("--tiny", help="folder of the 200,000 tiny files")
    ap.add_argument("--seed", type=int, default=20240601)
    args = ap.parse_args()
    for d, ident, gen in [(args.big, BIG_ID, gen_big), (args.tiny, TINY_ID, gen_tiny)]:
        if not d:
            continue
        d = os.path.abspath(d)
        with open(d + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not current(d, ident):
                print("generating %s ..." % d, file=sys.stderr)
                gen(d, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
