#!/usr/bin/env bash
# Times morfind-grep against ripgrep, GNU grep and ugrep on a generated corpus.
#
#   bench/run.sh [--size-mb N] [--corpus DIR] [--runs N] [--build DIR]
#
# Builds a Release morfind-grep, generates the corpus once (it is kept and
# reused while its size and seed match), then prints one table: per query the
# hit lines each tool reports and the wall-time ratio ours/peer (hyperfine,
# warm cache), followed by the per-encoding and skipped-file breakdown and the
# peak memory of a search with 1,000,000 hit lines.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
size_mb=300
corpus=/tmp/morfind-corpus
runs=3
build="$repo/build-bench"
seed=20240601

while [ $# -gt 0 ]; do
  case "$1" in
    --size-mb) size_mb="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

for tool in rg grep ugrep hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool missing; run: bash tools/setup.sh --bench" >&2; exit 2; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORFIND_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target morfind-grep >/dev/null

case "$corpus" in
  "$repo"|"$repo"/*) echo "run.sh: the corpus must lie outside the repository" >&2; exit 2 ;;
esac
if [ "$(cat "$corpus/.corpus-id" 2>/dev/null)" != "$size_mb $seed" ]; then
  rm -rf "$corpus"
  echo "generating a ${size_mb} MB corpus in $corpus ..." >&2
  python3 "$here/gencorpus.py" --out "$corpus" --size-mb "$size_mb" --seed "$seed" >&2
fi

exec python3 "$here/report.py" --grep-bin "$build/bin/morfind-grep" --corpus "$corpus" --runs "$runs"
