#!/usr/bin/env bash
# Times morfind-grep against ripgrep, GNU grep and ugrep on a generated corpus,
# on a corpus of real files and on two fixtures (one 1 GiB file, 200,000 tiny
# files), then runs the window's benchmark.
#
#   bench/run.sh [--cores all|N|all,N] [--only ID,...] [--grep-bin NEW] [--grep-bin2 OLD]
#                [--peers rg,grep,ugrep] [--runs N] [--json FILE] [--list]
#                [--size-mb N] [--corpus DIR] [--real DIR] [--no-real] [--big DIR] [--tiny DIR]
#                [--no-ui] [--build DIR]
#   bench/report.py --from-json FILE   (the memory and summary tables of a run saved with --json)
#
# Builds a Release morfind-grep and morfind_uibench (unless --grep-bin names
# the binary to measure), generates the corpus and the fixtures once (kept and
# reused while their ids match; never inside the timed part), copies the real
# corpus once (system headers, the Python standard library, /usr/share/doc and
# Japanese documents in every encoding, bench/realcorpus.py), then prints a
# table per core setting: per query the hit lines each tool reports, whether
# they agree file by file, the median times of every tool run in turn in each
# round and the ratios ours/peer; then the peak memory of the searches written
# to a file, a summary of the ratios (with --grep-bin2, old/new), the
# per-folder and per-encoding breakdowns and the window's figures.
#   --cores      all (default), a number N (taskset on the first N cores) or
#                both, e.g. all,2: a table for each, and the summary side by side
#   --only       query ids or patterns (--list shows them): real.alt,big.*
#   --grep-bin2  a second morfind-grep, e.g. one built from main: its times and
#                a column old/new (above 1: the new binary is faster)
#   --peers      the other tools to run beside rg (default rg,grep,ugrep)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
size_mb=300
corpus=/tmp/morfind-corpus
runs=7
build="$repo/build-bench"
seed=20240601
real=/tmp/morfind-real
big=/tmp/bench-onegib
tiny=/tmp/bench-tiny
ui=1
real_id=1
grep_bin=""
report_args=()

while [ $# -gt 0 ]; do
  case "$1" in
    --size-mb) size_mb="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --real) real="$2"; shift 2 ;;
    --no-real) real=""; shift ;;
    --big) big="$2"; shift 2 ;;
    --tiny) tiny="$2"; shift 2 ;;
    --no-ui) ui=0; shift ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --grep-bin) grep_bin="$2"; ui=0; shift 2 ;;
    --grep-bin2) report_args+=(--grep-bin2 "$2"); shift 2 ;;
    --only) report_args+=(--only "$2"); ui=0; shift 2 ;;
    --cores|--peers|--json) report_args+=("$1" "$2"); shift 2 ;;
    --list) exec python3 "$here/report.py" --list ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

for tool in rg grep ugrep hyperfine python3 taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool missing; run: bash tools/setup.sh --bench" >&2; exit 2; }
done

if [ -z "$grep_bin" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORFIND_BUILD_TESTS=OFF >/dev/null
  nice -n 10 cmake --build "$build" -j4 --target morfind-grep morfind_uibench >/dev/null
  grep_bin="$build/bin/morfind-grep"
fi
[ -x "$grep_bin" ] || { echo "run.sh: $grep_bin is not an executable" >&2; exit 2; }

for dir in "$corpus" "$real" "$big" "$tiny"; do
  case "$dir" in
    "$repo"|"$repo"/*) echo "run.sh: the corpora must lie outside the repository" >&2; exit 2 ;;
  esac
done
if [ "$(cat "$corpus/.corpus-id" 2>/dev/null)" != "$size_mb $seed" ]; then
  rm -rf "$corpus"
  echo "generating a ${size_mb} MB corpus in $corpus ..." >&2
  python3 "$here/gencorpus.py" --out "$corpus" --size-mb "$size_mb" --seed "$seed" >&2
fi
python3 "$here/genfixtures.py" --big "$big" --tiny "$tiny" --seed "$seed" >&2

real_args=()
if [ -n "$real" ]; then
  if [ "$(cat "$real/.corpus-id" 2>/dev/null)" != "$real_id" ]; then
    rm -rf "$real"
    echo "copying the real corpus into $real ..." >&2
    python3 "$here/realcorpus.py" --out "$real" >&2
    echo "$real_id" > "$real/.corpus-id"
  fi
  real_args=(--real "$real")
fi

python3 "$here/report.py" --grep-bin "$grep_bin" --corpus "$corpus" "${real_args[@]}" --big "$big" --tiny "$tiny" \
  --runs "$runs" "${report_args[@]}"

if [ "$ui" = 1 ]; then
  echo
  echo "Window (morfind_uibench, offscreen platform):"
  QT_QPA_PLATFORM=offscreen "$build/bin/morfind_uibench" 2>/dev/null
fi
