#!/usr/bin/env python3
"""Runs the benchmark queries and prints the result tables (called by run.sh).

Every query runs each tool once per round through hyperfine (warm cache, one
untimed round first), the tools' order rotating from round to round, so a
burst of load from the other users of the machine falls on every tool alike;
the tables give the median wall time of the rounds and the ratios of those
medians. Each query is run once more per tool, untimed, to count its hit
lines per file, and the counts are compared file by file over the files that
every tool reads as text.
"""

import argparse
import collections
import ctypes
import fnmatch
import functools
import json
import os
import platform
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import unicodedata

RARE = "quuxRarity42"
JA_WORD = "検索エンジン"
REAL_JA_WORD = "ファイル"
JA_CODECS = {"sjis": "cp932", "eucjp": "euc_jp", "jis": "iso2022_jp", "utf8": "utf-8-sig",
             "utf8bom": "utf-8-sig", "utf16le": "utf-16", "utf16be": "utf-16",
             "utf32le": "utf-32", "utf32be": "utf-32"}
ENV = dict(os.environ, LC_ALL="C.UTF-8")
PEERS = ["rg", "grep", "ugrep"]
OURS_BASE = ["--mask", "*.*", "--max-size", "2047"]
MIGEMO_DICT = "/usr/share/cmigemo/utf-8/migemo-dict"


def sh(cmd, **kw):
    return subprocess.run(cmd, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def category(root, path):
    rel = os.path.relpath(path, root)
    first = rel.split(os.sep)[0]
    if first.startswith("zz_") or "-" in first:
        return first
    return "other"


def utf8_folders_only(root, path):
    """Japanese folders every peer reads as we do: UTF-8, lines ending in LF
    or CRLF (a peer sees a CR-only file as one line)."""
    first = os.path.relpath(path, root).split(os.sep)[0]
    return first.startswith("utf8") and not first.endswith("-cr")


UTF8_FOLDERS = (utf8_folders_only, "UTF-8 folders")
TREE_ONLY = (lambda root, path: os.path.relpath(path, root).startswith("tree" + os.sep), "tree/ only")


class Query:
    """One row of the tables. peer/grep_peer are the options of rg and of the
    grep family (grep, ugrep), peer_pattern/grep_pattern their patterns when
    they differ from ours; standin says so where the peers run the nearest
    query they take instead of ours. compare_in limits the count check to the
    files a (test, note) pair admits; skip names peers that do not run."""

    def __init__(self, qid, title, where, sub, ours, peer, pattern, grep_peer=None, peer_pattern=None,
                 grep_pattern=None, standin=None, lines=False, to_file=False, compare_in=None, skip=()):
        self.qid, self.title, self.where, self.sub = qid, title, where, sub
        self.ours, self.peer, self.pattern = ours, peer, pattern
        self.grep_peer = peer if grep_peer is None else grep_peer
        self.peer_pattern = pattern if peer_pattern is None else peer_pattern
        self.grep_pattern = self.peer_pattern if grep_pattern is None else grep_pattern
        self.standin, self.lines, self.to_file = standin, lines, to_file
        self.compare_in, self.skip = compare_in, set(skip)


def commands(q, tools, root):
    """The command of each tool for the query, as timed."""
    out = {}
    for t, bin_ in tools.items():
        if t in ("ours", "old"):
            if q.lines:
                out[t] = [bin_, "--count-lines"] + OURS_BASE + [root]
            else:
                out[t] = [bin_] + OURS_BASE + q.ours + ["--", q.pattern, root]
        elif t in q.skip:
            continue
        elif q.lines:
            # Binary files skipped, as the engine skips them.
            flags = ["-uu"] if t == "rg" else ["-r", "-I"]
            out[t] = [t] + flags + ["-c", "-e", "", root]
        elif t == "rg":
            out[t] = ["rg", "-uuu", "-n"] + q.peer + ["-e", q.peer_pattern, root]
        else:
            out[t] = [t, "-r", "-n"] + q.grep_peer + ["-e", q.grep_pattern, root]
    return out


class Counts:
    """Hit lines (or lines, for a line count) per file of one tool's run, and
    the files it refused (ours: the warning list, binary files included)."""

    def __init__(self):
        self.per_file = collections.Counter()
        self.skipped = set()

    def total(self):
        return sum(self.per_file.values())

    def per_category(self, root):
        per = collections.Counter()
        for path, n in self.per_file.items():
            per[category(root, path)] += n
        return per


def count_ours(cmd, q):
    """Runs ours with --warnings and reads its result text."""
    cmd = cmd[:1] + ["--warnings"] + cmd[1:]
    c = Counts()
    path = None
    warnings = False
    with tempfile.TemporaryFile() as errfile:  # a long error list outgrows a pipe
        with subprocess.Popen(cmd, env=ENV, stdout=subprocess.PIPE, stderr=errfile) as p:
            for raw in p.stdout:
                line = raw.rstrip(b"\n").decode("utf-8", "replace")
                if line.startswith("---") and " Warning " in line:
                    warnings = True
                elif warnings:
                    m = re.match(r"(Warning|Error) [^:]*:(.*)$", line)
                    if m:
                        c.skipped.add(m.group(2))
                elif q.lines:
                    m = re.match(r"\s*([\d,]+) (.*)$", line)
                    if m:
                        c.per_file[m.group(2)] += int(m.group(1).replace(",", ""))
                elif line.startswith("::"):
                    path = line[2:].split("\t")[0]
                elif line.startswith("  "):
                    c.per_file[path] += 1
    return c


def count_peer(cmd):
    """Runs a peer with -c (instead of -n) and reads its per-file counts; -H
    names the file when the search is of one file."""
    cmd = cmd[:1] + ["-H"] + ["-c" if c == "-n" else c for c in cmd[1:]]
    c = Counts()
    out = sh(cmd).stdout.decode("utf-8", "replace")
    for line in out.splitlines():
        path, _, n = line.rpartition(":")
        if path and n.isdigit() and int(n):
            c.per_file[path] += int(n)
    return c


@functools.lru_cache(maxsize=None)
def has_zero_byte(path):
    """A file the peers read as binary; ours may take it for text when its
    first bytes are (an archive of objects, a compiled Python file)."""
    try:
        with open(path, "rb") as f:
            return b"\0" in f.read()
    except OSError:
        return False


def parts_after_last_break(path):
    """What the engine's line count has beyond a peer's -c '': the empty
    part after a final line break (or of an empty file)."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            if f.tell() == 0:
                return 1
            f.seek(-1, os.SEEK_END)
            return 1 if f.read(1) == b"\n" else 0
    except OSError:
        return 0


def agreement(q, root, counts):
    """'same' when every tool counts what ours counts in each text file that
    ours reads (and that the query compares); else the tools that differ,
    with the number of files and lines."""
    ours = counts["ours"]
    notes = []
    for t, c in counts.items():
        if t == "ours":
            continue
        strict = t == "old"  # the same program: every file, refused ones included
        paths = set(ours.per_file) | set(c.per_file)
        diff_files, diff_lines = 0, 0
        for p in paths:
            if not strict and (p in ours.skipped or (q.compare_in and not q.compare_in[0](root, p))):
                continue
            d = c.per_file.get(p, 0) - ours.per_file.get(p, 0)
            if d and q.lines and not strict and p in ours.per_file:
                d += parts_after_last_break(p)
            if d and (strict or not has_zero_byte(p)):
                diff_files += 1
                diff_lines += d
        if strict and ours.skipped != c.skipped:
            notes.append("old refuses other files")
        if diff_files:
            notes.append("%s %+d in %d files" % (t, diff_lines, diff_files))
    text = "; ".join(notes) if notes else "same"
    if q.lines:
        text += " (less ours's empty part after a final break)"
    if q.compare_in:
        text += " (%s)" % q.compare_in[1]
    return text


def hyperfine_round(cmds, out_file, prefix):
    """One run of each command, in the order given; answers wall, user and
    system seconds and the exit status per command."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as tmp:
        js = tmp.name
    args = prefix + ["hyperfine", "-N", "-i", "--style", "none", "--output", out_file or "pipe",
                     "--runs", "1", "--export-json", js]
    args += [shlex.join(c) for c in cmds]
    subprocess.run(args, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(js) as f:
        data = json.load(f)
    os.unlink(js)
    return [(r["times"][0], r["user"], r["system"], r["exit_codes"][0]) for r in data["results"]]


def time_query(cmds, runs, out_file, prefix, rss_dir):
    """Median wall and CPU seconds per tool over the rounds; with rss_dir, the
    median peak RSS (KiB) of /usr/bin/time -v around each timed run."""
    names = list(cmds)
    if rss_dir:
        cmds = {t: ["/usr/bin/time", "-v", "-a", "-o", os.path.join(rss_dir, t)] + c for t, c in cmds.items()}
    hyperfine_round([cmds[t] for t in names], out_file, prefix)  # untimed: warms the cache
    if rss_dir:
        for t in names:
            os.unlink(os.path.join(rss_dir, t))
    walls, cpus = collections.defaultdict(list), collections.defaultdict(list)
    for r in range(runs):
        order = names[r % len(names):] + names[:r % len(names)]
        for t, (wall, user, system, status) in zip(order, hyperfine_round([cmds[t] for t in order], out_file,
                                                                          prefix)):
            walls[t].append(wall)
            cpus[t].append(user + system)
            if status not in (0, 1):  # 1: no hit; anything else is a failure, not a time
                print("report.py: %s exited %s: %s" % (t, status, shlex.join(cmds[t])), file=sys.stderr)
    result = {t: {"wall": statistics.median(walls[t]), "cpu": statistics.median(cpus[t]),
                  "walls": walls[t]} for t in names}
    if rss_dir:
        for t in names:
            with open(os.path.join(rss_dir, t)) as f:
                rss = [int(m) for m in re.findall(r"Maximum resident set size \(kbytes\): (\d+)", f.read())]
            result[t]["rss_kib"] = statistics.median(rss) if rss else None
            result[t]["rss_kib_rounds"] = rss
    return result


def migemo_expression(romaji):
    """The expression the romaji stands for, from the same dictionary and with
    the same operators as the engine's; None without the library."""
    try:
        lib = ctypes.CDLL("libmigemo.so.1")
    except OSError:
        return None
    lib.migemo_open.restype = ctypes.c_void_p
    lib.migemo_open.argtypes = [ctypes.c_char_p]
    lib.migemo_query.restype = ctypes.c_void_p
    lib.migemo_query.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.migemo_set_operator.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
    lib.migemo_release.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lib.migemo_close.argtypes = [ctypes.c_void_p]
    m = lib.migemo_open(MIGEMO_DICT.encode())
    if not m:
        return None
    for index, op in enumerate(["|", "(?:", ")", "[", "]", ""]):
        lib.migemo_set_operator(m, index, op.encode())
    answer = lib.migemo_query(m, romaji.encode())
    rx = ctypes.string_at(answer).decode("utf-8") if answer else None
    lib.migemo_release(m, answer)
    lib.migemo_close(m)
    return rx


def fold_forms(word):
    """The word as written, in hiragana and in half-width forms: what a user
    of another tool would write for a kana- and width-folded search."""
    hira = "".join(chr(ord(ch) - 0x60) if "ァ" <= ch <= "ヶ" else ch for ch in word)
    half = {}
    for cp in range(0xFF61, 0xFFA0):
        half[unicodedata.normalize("NFKC", chr(cp))] = chr(cp)
        for mark in ("\uff9e", "\uff9f"):
            full = unicodedata.normalize("NFKC", chr(cp) + mark)
            if len(full) == 1:
                half[full] = chr(cp) + mark
    for cp in range(0x21, 0x7F):
        half[chr(cp + 0xFEE0)] = chr(cp)
    narrow = "".join(half.get(ch, ch) for ch in word)
    return list(dict.fromkeys([word, hira, narrow]))


def ja_queries(prefix, where, word, romaji):
    forms = fold_forms(word)
    rx = migemo_expression(romaji)
    fold_rx = "|".join(re.escape(f) for f in forms)
    return [
        Query(prefix + ".ja", "japanese word, all encodings", where, "ja", [], ["-F"], word,
              compare_in=UTF8_FOLDERS),
        Query(prefix + ".ja-fold", "japanese word, kana and width folded", where, "ja",
              ["--fold-kana", "--fold-width"], [], word, grep_peer=["-E"], peer_pattern=fold_rx,
              standin="peers: " + " | ".join(forms), compare_in=UTF8_FOLDERS),
        Query(prefix + ".romaji", "romaji (%s)" % romaji, where, "ja", ["--romaji"], [], romaji,
              grep_peer=["-E"], peer_pattern=rx, grep_pattern=rx.replace("(?:", "(") if rx else None,
              standin="peers: the same dictionary's expression, %d characters" % len(rx) if rx else None,
              compare_in=UTF8_FOLDERS, skip=() if rx else PEERS),
    ]


def all_queries():
    gen = [
        Query("gen.rare", "rare literal", "corpus", "src", [], ["-F"], RARE),
        Query("gen.common", "common literal", "corpus", "src", [], ["-F"], "buffer"),
        Query("gen.icase", "literal, ignore case", "corpus", "src", ["-i"], ["-F", "-i"], "errorhandler"),
        Query("gen.rx-icase", "regexp mode + ignore case, plain word", "corpus", "src", ["-E", "-i"], ["-i"],
              "errorhandler", grep_peer=["-E", "-i"]),
        Query("gen.regexp", "regular expression", "corpus", "src", ["-E"], [], "[a-z]+_count *= *[0-9]+",
              grep_peer=["-E"]),
        Query("gen.word", "whole word (-w count)", "corpus", "src", ["-w"], ["-F", "-w"], "count"),
        Query("gen.alt", "alternation (read_block|emit_event|validate)", "corpus", "src", ["-E"], [],
              "read_block|emit_event|validate", grep_peer=["-E"]),
    ] + ja_queries("gen", "corpus", JA_WORD, "kensaku") + [
        Query("gen.lines", "line count (rg -c '')", "corpus", "src", [], [], "", lines=True),
        Query("gen.million", "1,000,000 hit lines to a file", "corpus", "million", [], ["-F"], "hitword",
              to_file=True),
    ]
    real = [
        Query("real.rare", "rare literal", "real", "tree", [], ["-F"], "sched_setattr"),
        Query("real.common", "common literal", "real", "tree", [], ["-F"], "return"),
        Query("real.icase", "literal, ignore case", "real", "tree", ["-i"], ["-F", "-i"], "filename"),
        Query("real.rx-icase", "regexp mode + ignore case, plain word", "real", "tree", ["-E", "-i"], ["-i"],
              "filename", grep_peer=["-E", "-i"]),
        Query("real.regexp", "regular expression", "real", "tree", ["-E"], [], "[a-z]+_size *= *[0-9]+",
              grep_peer=["-E"]),
        Query("real.word", "whole word (-w size)", "real", "tree", ["-w"], ["-F", "-w"], "size"),
        Query("real.alt", "alternation (malloc|calloc|realloc)", "real", "tree", ["-E"], [],
              "malloc|calloc|realloc", grep_peer=["-E"]),
    ] + ja_queries("real", "real", REAL_JA_WORD, "fairu") + [
        Query("real.lines", "line count (rg -c '')", "real", "tree", [], [], "", lines=True),
        Query("real.hits", "every line with a space (tree and ja) to a file", "real", "", [], ["-F"], " ",
              to_file=True, compare_in=TREE_ONLY),
    ]
    fixtures = [
        Query("big.rare", "1 GiB file, rare literal", "big", "one-gib.txt", [], ["-F"], RARE),
        Query("big.ja", "1 GiB file, japanese word", "big", "one-gib.txt", [], ["-F"], JA_WORD),
        Query("tiny.rare", "200,000 tiny files, rare literal", "tiny", "", [], ["-F"], RARE),
    ]
    return gen + real + fixtures


def select(queries, only):
    if not only:
        return queries
    pats = [p.strip() for p in only.split(",") if p.strip()]
    chosen = [q for q in queries if any(fnmatch.fnmatchcase(q.qid, p) for p in pats)]
    unknown = [p for p in pats if not any(fnmatch.fnmatchcase(q.qid, p) for q in queries)]
    if unknown:
        sys.exit("report.py: no query named %s (--list shows them)" % ", ".join(unknown))
    return chosen


def version(cmd):
    try:
        return sh(cmd).stdout.decode().splitlines()[0]
    except (OSError, IndexError):
        return "?"


def cell(text):
    """Text for a markdown table cell (an alternation's bars escaped)."""
    return text.replace("|", "\\|")


def fmt_s(x):
    return "%.3f" % x if x is not None else "–"


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "–"


class Table:
    """The markdown table of one core setting, printed row by row."""

    def __init__(self, tools):
        self.tools = tools
        peers = [t for t in PEERS if t in tools]
        cols = ["id", "query"] + ["hits " + t for t in ["ours"] + peers] + ["counts", "ours s"]
        cols += ["old s"] if "old" in tools else []
        cols += [t + " s" for t in peers] + ["ours/" + t for t in peers[:1]]
        cols += ["old/new"] if "old" in tools else []
        cols += ["ours/" + t for t in peers[1:]]
        self.cols = cols
        print("| " + " | ".join(cols) + " |")
        print("|" + "---|" * len(cols))

    def row(self, q, counts, agree, times):
        peers = [t for t in PEERS if t in self.tools]
        mark = " †" if q.standin else ""
        cells = [q.qid, cell(q.title) + mark]
        cells += ["%d" % counts[t].total() if t in counts else "–" for t in ["ours"] + peers]
        cells.append(cell(agree))
        wall = {t: times[t]["wall"] if t in times else None for t in self.tools}
        cells.append(fmt_s(wall["ours"]))
        if "old" in self.tools:
            cells.append(fmt_s(wall["old"]))
        cells += [fmt_s(wall[t]) for t in peers]
        cells += [ratio(wall["ours"], wall[t]) for t in peers[:1]]
        if "old" in self.tools:
            cells.append(ratio(wall["old"], wall["ours"]))
        cells += [ratio(wall["ours"], wall[t]) for t in peers[1:]]
        print("| " + " | ".join(cells) + " |")
        sys.stdout.flush()


def expected_ja(root, word):
    """Lines holding the Japanese word, decoded as the engine does: CRLF read
    as LF, then split at LF (a lone CR too)."""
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


def ja_breakdown(title, root, word, counts):
    print(title)
    tools = [t for t in ["ours", "old"] + PEERS if t in counts]
    print("| folder | expected | " + " | ".join(tools) + " |")
    print("|---|---|" + "---|" * len(tools))
    exp = expected_ja(root, word)
    per = {t: counts[t].per_category(root) for t in tools}
    for d in sorted(exp):
        print("| %s | %d | %s |" % (d, exp[d], " | ".join("%d" % per[t][d] for t in tools)))
    print()


def print_breakdowns(roots, all_counts):
    """The per-folder tables of the queries that ran."""
    gen = [q for q in ("gen.rare", "gen.common") if q in all_counts]
    if gen:
        root = roots["gen.rare" if "gen.rare" in all_counts else "gen.common"]
        tools = [t for t in ["ours", "old"] + PEERS if t in all_counts[gen[0]]]
        print("Generated corpus, hit lines by folder (zz_binary: files with zero bytes;"
              " zz_big: text over the default 1 MiB limit):")
        print("| query | folder | " + " | ".join(tools) + " |")
        print("|---|---|" + "---|" * len(tools))
        for qid in gen:
            per = {t: all_counts[qid][t].per_category(root) for t in tools}
            for cat in ["other", "zz_binary", "zz_big"]:
                print("| %s | %s | %s |" % (qid, cat, " | ".join("%d" % per[t][cat] for t in tools)))
        print()
    for qid, label in (("gen.rare", "Generated corpus"), ("real.rare", "Real corpus")):
        if qid in all_counts:
            skipped = sorted(all_counts[qid]["ours"].skipped)
            print("%s: morfind-grep refused %d files of the rare-literal run (the warning list), e.g. %s" % (
                label, len(skipped), skipped[:1]))
    print()
    for qid, word, label in (("gen.ja", JA_WORD, "Generated corpus"), ("real.ja", REAL_JA_WORD, "Real corpus")):
        if qid in all_counts:
            ja_breakdown("%s, \"%s\" by encoding (expected: decoded, split at LF as the engine does):"
                         % (label, word), roots[qid], word, all_counts[qid])


def rss_cell(t):
    text = "%.1f" % (t["rss_kib"] / 1024.0)
    rounds = t.get("rss_kib_rounds", [])  # not in the files of older runs
    if len(rounds) > 1:
        text += " (%.1f–%.1f)" % (min(rounds) / 1024.0, max(rounds) / 1024.0)
    return text


def print_memory(mem_rows, tools):
    print("Peak memory of the searches written to a file (stdout redirected to a file; /usr/bin/time -v,"
          " maximum resident set size, median of the rounds, in brackets the lowest and highest):")
    print("| id | cores | hit lines ours | output MiB ours | " + " | ".join("RSS MiB " + t for t in tools) + " |")
    print("|---|---|---|---|" + "---|" * len(tools))
    for qid, label, hits, size, times in mem_rows:
        cells = [rss_cell(times[t]) if t in times and times[t].get("rss_kib") else "–" for t in tools]
        print("| %s | %s | %d | %.1f | %s |" % (qid, label, hits, size / 1048576.0, " | ".join(cells)))
    print()


def spread(times, a, b):
    """The ratio a/b of the medians, with the lowest and highest ratio of a
    single round (the two ran next to each other in each round)."""
    if a not in times or b not in times:
        return "–"
    per_round = [x / y for x, y in zip(times[a]["walls"], times[b]["walls"]) if y]
    text = ratio(times[a]["wall"], times[b]["wall"])
    if len(per_round) > 1:
        text += " (%.2f–%.2f)" % (min(per_round), max(per_round))
    return text


def print_summary(settings, rows, has_old):
    """ours/rg (and old/new) of every query side by side for each core
    setting, with the CPU time (user + system) of ours and rg."""
    labels = [label for label, _ in settings]
    cols = ["id", "query"] + ["ours/rg " + lab for lab in labels] + ["cpu s ours/rg " + lab for lab in labels]
    if has_old:
        cols += ["old/new " + lab for lab in labels]
    print("Summary, ratios of the medians, in brackets the lowest and highest of a single round"
          " (ours/rg below 1: ours faster; old/new above 1: the new binary faster); cpu: median user + system"
          " seconds:")
    print("| " + " | ".join(cols) + " |")
    print("|" + "---|" * len(cols))
    by_id = collections.OrderedDict()
    for r in rows:
        by_id.setdefault(r["id"], {"title": r["title"]})[r["cores"]] = r["times"]
    for qid, per in by_id.items():
        cells = [qid, cell(per["title"])]
        cells += [spread(per[lab], "ours", "rg") if lab in per else "–" for lab in labels]
        for lab in labels:
            t = per.get(lab, {})
            cells.append("%.2f / %.2f" % (t["ours"]["cpu"], t["rg"]["cpu"]) if "ours" in t and "rg" in t else "–")
        if has_old:
            cells += [spread(per[lab], "old", "ours") if lab in per else "–" for lab in labels]
        print("| " + " | ".join(cells) + " |")
    print()


def core_settings(wanted):
    nproc = len(os.sched_getaffinity(0))
    settings = []
    for item in wanted.split(","):
        item = item.strip()
        if item == "all":
            settings.append(("%d cores" % nproc, []))
        elif item.isdigit() and 0 < int(item) <= nproc:
            cpus = ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:int(item)])
            settings.append(("%s cores" % item, ["taskset", "-c", cpus]))
        else:
            sys.exit("report.py: --cores takes 'all' or a number of cores up to %d, not '%s'" % (nproc, item))
    return settings


def root_of(q, args):
    base = {"corpus": args.corpus, "real": args.real, "big": args.big, "tiny": args.tiny}[q.where]
    if not base:
        return None
    return os.path.join(os.path.abspath(base), q.sub) if q.sub else os.path.abspath(base)


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--grep-bin", help="the morfind-grep to measure")
    ap.add_argument("--grep-bin2", help="a second morfind-grep (the old one): its times and a column old/new")
    ap.add_argument("--corpus", help="the generated corpus (gencorpus.py)")
    ap.add_argument("--real", help="the corpus of real files (realcorpus.py)")
    ap.add_argument("--big", help="the folder of the 1 GiB file (genfixtures.py --big)")
    ap.add_argument("--tiny", help="the folder of the 200,000 tiny files (genfixtures.py --tiny)")
    ap.add_argument("--runs", type=int, default=7, help="timed rounds per query (default 7)")
    ap.add_argument("--cores", default="all", help="core settings, e.g. all,2 (2: taskset on the first two)")
    ap.add_argument("--only", help="query ids or patterns, comma-separated (real.alt,big.*)")
    ap.add_argument("--peers", default=",".join(PEERS), help="the other tools to run (default rg,grep,ugrep)")
    ap.add_argument("--json", help="also write every figure to this file")
    ap.add_argument("--list", action="store_true", help="list the query ids and stop")
    ap.add_argument("--from-json", metavar="FILE", help="print the memory and summary tables of a saved run and stop")
    args = ap.parse_args()
    if not args.list and not args.from_json and not args.grep_bin:
        ap.error("--grep-bin is needed")
    args.peers = [p for p in args.peers.split(",") if p]
    if "rg" not in args.peers or any(p not in PEERS for p in args.peers):
        ap.error("--peers names rg and any of grep, ugrep")
    if args.runs < 1:
        ap.error("--runs needs at least one round")
    for b in (args.grep_bin, args.grep_bin2):
        if b and not os.access(b, os.X_OK):
            ap.error("%s is not an executable" % b)
    return args


class Run:
    """The queries of one report over every core setting; the hit counts are
    taken in the first setting and kept for the others."""

    def __init__(self, args, queries):
        self.args, self.queries = args, queries
        self.tools = collections.OrderedDict(ours=os.path.abspath(args.grep_bin))
        if args.grep_bin2:
            self.tools["old"] = os.path.abspath(args.grep_bin2)
        for p in args.peers:
            self.tools[p] = p
        self.counts, self.roots, self.rows, self.mem_rows = {}, {}, [], []

    def preamble(self):
        print("machine: %s, %d cores; %s; %s; %s; %s" % (
            platform.machine(), len(os.sched_getaffinity(0)), version(["rg", "--version"]),
            version(["grep", "--version"]), version(["ugrep", "--version"]), version(["hyperfine", "--version"])))
        print("ours: %s%s" % (self.tools["ours"], "; old: %s" % self.tools["old"] if "old" in self.tools else ""))
        print("warm cache; per query one untimed round, then %d round%s of every tool once (hyperfine --runs 1,"
              " the order rotating), median wall time" % (self.args.runs, "" if self.args.runs == 1 else "s"))
        print("morfind-grep runs with --mask '*.*' --max-size 2047 (every file); peers: rg -uuu, grep -r,"
              " ugrep -r; line counts: --count-lines against rg -uu -c '', grep/ugrep -r -I -c ''"
              " (binary files skipped, as ours does)")
        standins = [q for q in self.queries if q.standin]
        print("counts: hit lines per file compared with ours over the text files ours reads"
              " (old: over every file)%s" % ("; † the peers run a stand-in query:" if standins else ""))
        for q in standins:
            print("  %s: %s" % (q.qid, q.standin))
        print()

    def setting(self, label, prefix, tmp):
        print("%s%s:" % (label, " (%s)" % shlex.join(prefix) if prefix else ""))
        print()
        table = Table(self.tools)
        for q in self.queries:
            root = self.roots[q.qid] = root_of(q, self.args)
            cmds = commands(q, self.tools, root)
            out_file = os.path.join(tmp, "hits.txt") if q.to_file else None
            times = time_query(cmds, self.args.runs, out_file, prefix, tmp if q.to_file else None)
            if q.qid not in self.counts:
                counts = {t: count_ours(c, q) if t in ("ours", "old") else count_peer(c) for t, c in cmds.items()}
                self.counts[q.qid] = (counts, agreement(q, root, counts))
            counts, agree = self.counts[q.qid]
            table.row(q, counts, agree, times)
            row = {"id": q.qid, "title": q.title, "cores": label, "times": times, "agree": agree,
                   "hits": {t: c.total() for t, c in counts.items()}}
            if q.to_file:
                with open(out_file, "wb") as out:
                    subprocess.run(cmds["ours"], env=ENV, stdout=out, stderr=subprocess.DEVNULL)
                row["output_bytes"] = os.path.getsize(out_file)
                self.mem_rows.append((q.qid, label, counts["ours"].total(), row["output_bytes"], times))
            self.rows.append(row)
        print()

    def finish(self, settings):
        if self.mem_rows:
            print_memory(self.mem_rows, list(self.tools))
        print_summary(settings, self.rows, "old" in self.tools)
        print_breakdowns(self.roots, {qid: c for qid, (c, _) in self.counts.items()})
        if self.args.json:
            with open(self.args.json, "w") as f:
                json.dump({"machine": platform.machine(), "cores": len(os.sched_getaffinity(0)),
                           "runs": self.args.runs, "tools": self.tools, "rows": self.rows}, f, indent=1,
                          ensure_ascii=False)


def reprint(path):
    """The memory and summary tables of a run saved with --json."""
    with open(path) as f:
        data = json.load(f)
    rows = data["rows"]
    mem_rows = [(r["id"], r["cores"], r["hits"]["ours"], r["output_bytes"], r["times"]) for r in rows
                if "output_bytes" in r]
    if mem_rows:
        print_memory(mem_rows, list(data["tools"]))
    labels = list(dict.fromkeys(r["cores"] for r in rows))
    print_summary([(label, []) for label in labels], rows, "old" in data["tools"])


def main():
    args = parse_args()
    if args.from_json:
        reprint(args.from_json)
        return 0
    queries = all_queries()
    if args.list:
        for q in queries:
            print("%-14s %-7s %s" % (q.qid, q.where, q.title))
        return 0
    queries = select(queries, args.only)
    runnable = [q for q in queries if root_of(q, args) and os.path.exists(root_of(q, args))]
    settings = core_settings(args.cores)
    for q in queries:
        if q not in runnable:
            where = root_of(q, args)
            print("report.py: %s skipped: %s" % (q.qid, "no %s there" % where if where else "no --%s given" % q.where),
                  file=sys.stderr)
    if not runnable:
        sys.exit("report.py: no query to run")
    run = Run(args, runnable)
    run.preamble()
    with tempfile.TemporaryDirectory(prefix="morfind-bench-") as tmp:
        for label, prefix in settings:
            run.setting(label, prefix, tmp)
    run.finish(settings)
    return 0


if __name__ == "__main__":
    sys.exit(main())
