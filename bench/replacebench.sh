#!/usr/bin/env bash
# Times morfind-grep's replace in files against the search that finds its
# hits, on a COPY of 1,000 files of the bench corpus (the corpus itself is
# never written): each copy gets a marker word on 10 of its lines, so the
# search finds 10,000 hits, which --replace --write replaces and --undo puts
# back. The bound: the replace and the undo each take at most twice the
# search plus one fsync per written file.
#
#   bench/replacebench.sh [--corpus DIR] [--runs N] [--build DIR]
#
# The corpus is the one bench/run.sh generates. The program runs as a
# portable copy in a folder of its own, so its journals stay there.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
corpus=/tmp/morfind-corpus
runs=3
build="$repo/build-bench"
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "replacebench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -d "$corpus/src" ] || { echo "replacebench.sh: no corpus in $corpus; run bench/run.sh first" >&2; exit 2; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORFIND_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j6 --target morfind-grep >/dev/null

work="$(mktemp -d /tmp/morfind-replacebench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/tree"
cp "$build/bin/morfind-grep" "$work/program/"
touch "$work/program/portable"
grep="$work/program/morfind-grep"

python3 - "$corpus/src" "$work/tree" <<'PY'
import os, sys
source, tree = sys.argv[1], sys.argv[2]
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(source) for f in fs if f.endswith('.txt'))[:1000]
for n, path in enumerate(files):
    with open(path, 'rb') as f:
        lines = f.read().split(b'\n')
    step = max(1, len(lines) // 10)
    for k in range(10):
        i = min(len(lines) - 1, k * step)
        lines[i] += b' zqxbench'
    with open(os.path.join(tree, 'f%04d.txt' % n), 'wb') as f:
        f.write(b'\n'.join(lines))
PY

now_ms() { date +%s%3N; }
# One fsync per file, as the replace makes: a small write and its sync.
fsync_ms=$(python3 - "$work" <<'PY'
import os, sys, time
folder = sys.argv[1]
start = time.perf_counter()
for i in range(200):
    p = os.path.join(folder, 'sync%d' % i)
    fd = os.open(p, os.O_WRONLY | os.O_CREAT, 0o600)
    os.write(fd, b'x' * 8192)
    os.fsync(fd)
    os.close(fd)
    os.unlink(p)
print('%.3f' % ((time.perf_counter() - start) * 1000 / 200))
PY
)

# What the file system takes for the crash-safe write of each file alone:
# a new file beside it, written, synced and renamed over it (the tree's bytes
# are unchanged by it).
rename_ms=$(python3 - "$work/tree" <<'PY'
import os, sys, time
tree = sys.argv[1]
names = sorted(os.listdir(tree))
start = time.perf_counter()
for name in names:
    path = os.path.join(tree, name)
    with open(path, 'rb') as f:
        data = f.read()
    temporary = os.path.join(tree, '.' + name + '.new')
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.write(fd, data)
    os.fsync(fd)
    os.close(fd)
    os.rename(temporary, path)
folder = os.open(tree, os.O_RDONLY)
os.fsync(folder)
os.close(folder)
print('%.3f' % ((time.perf_counter() - start) * 1000 / len(names)))
PY
)

hits=$("$grep" zqxbench "$work/tree" | grep -c '^ ' || true)
[ "$hits" = 10000 ] || { echo "replacebench.sh: the search found $hits hits, not 10000" >&2; exit 1; }

best_search=; best_replace=; best_undo=
for _ in $(seq "$runs"); do
  t0=$(now_ms); "$grep" zqxbench "$work/tree" >/dev/null; t1=$(now_ms)
  out=$("$grep" --replace zqxreplaced --write zqxbench "$work/tree"); t2=$(now_ms)
  journal=$(printf '%s\n' "$out" | sed -n 's/^journal: //p')
  "$grep" --undo "$journal" >/dev/null; t3=$(now_ms)
  s=$((t1 - t0)); r=$((t2 - t1)); u=$((t3 - t2))
  [ -z "$best_search" ] || [ "$s" -lt "$best_search" ] && best_search=$s
  [ -z "$best_replace" ] || [ "$r" -lt "$best_replace" ] && best_replace=$r
  [ -z "$best_undo" ] || [ "$u" -lt "$best_undo" ] && best_undo=$u
done
[ "$("$grep" zqxreplaced "$work/tree" | grep -c '^ ' || true)" = 0 ] || { echo "replacebench.sh: the undo left replaced lines" >&2; exit 1; }

python3 - "$best_search" "$best_replace" "$best_undo" "$fsync_ms" "$rename_ms" <<'PY'
import sys
search, replace, undo, fsync, rename = (float(v) for v in sys.argv[1:])
bound = 2 * search + 1000 * fsync
floor = 2 * search + 1000 * rename
print('1,000 files, 10,000 hits (best of runs, ms)')
print('  search                 %8.0f' % search)
print('  fsync per file         %8.3f' % fsync)
print('  safe rename per file   %8.3f   (new file, write, fsync, rename over)' % rename)
print('  bound                  %8.0f   (2 x search + 1,000 fsyncs)' % bound)
print('  bound with renames     %8.0f   (2 x search + 1,000 safe renames)' % floor)
for name, value in (('replace --write', replace), ('undo', undo)):
    print('  %-22s %8.0f   %s; %s with renames' % (name, value, 'within' if value <= bound else 'OVER',
                                                 'within' if value <= floor else 'OVER'))
sys.exit(0 if replace <= bound and undo <= bound else 1)
PY
