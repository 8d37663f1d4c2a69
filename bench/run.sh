#!/usr/bin/env bash
# Times morfind-grep against ripgrep, GNU grep and ugrep on a generated corpus
# and on a corpus of real files, then runs the window's benchmark.
#
#   bench/run.sh [--size-mb N] [--corpus DIR] [--real DIR] [--no-real]
#                [--no-ui] [--runs N] [--build DIR]
#
# Builds a Release morfind-grep and morfind_uibench, generates the corpus once
# (kept and reused while its size and seed match), copies the real corpus once
# (system headers, the Python standard library, /usr/share/doc and Japanese
# documents in every encoding, bench/realcorpus.py), then prints one table for
# both corpora: per query the hit lines each tool reports, the times and the
# ratios ours/peer (hyperfine, warm cache), followed by the per-encoding and
# skipped-file breakdowns, the peak memory of a search with 1,000,000 hit
# lines and the window's figures (end-of-search pass, preview steps, start-up).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
size_mb=300
corpus=/tmp/morfind-corpus
runs=3
build="$repo/build-bench"
seed=20240601
real=/tmp/morfind-real
ui=1
real_id=1

while [ $# -gt 0 ]; do
  case "$1" in
    --size-mb) size_mb="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --real) real="$2"; shift 2 ;;
    --no-real) real=""; shift ;;
    --no-ui) ui=0; shift ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

for tool in rg grep ugrep hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool missing; run: bash tools/setup.sh --bench" >&2; exit 2; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORFIND_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j6 --target morfind-grep morfind_uibench >/dev/null

for dir in "$corpus" "$real"; do
  case "$dir" in
    "$repo"|"$repo"/*) echo "run.sh: the corpora must lie outside the repository" >&2; exit 2 ;;
  esac
done
if [ "$(cat "$corpus/.corpus-id" 2>/dev/null)" != "$size_mb $seed" ]; then
  rm -rf "$corpus"
  echo "generating a ${size_mb} MB corpus in $corpus ..." >&2
  python3 "$here/gencorpus.py" --out "$corpus" --size-mb "$size_mb" --seed "$seed" >&2
fi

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

python3 "$here/report.py" --grep-bin "$build/bin/morfind-grep" --corpus "$corpus" "${real_args[@]}" --runs "$runs"

if [ "$ui" = 1 ]; then
  echo
  echo "Window (morfind_uibench, offscreen platform):"
  QT_QPA_PLATFORM=offscreen "$build/bin/morfind_uibench" 2>/dev/null
fi
