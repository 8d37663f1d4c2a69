#!/usr/bin/env bash
# Runs the same queries with two morfind-grep binaries over the bench corpora
# and compares their outputs, so a change of the engine can be shown to
# leave every result as it was.
#
#   bench/compare.sh OLD_GREP NEW_GREP [--corpus DIR] [--real DIR] [--no-real]
#
# For each corpus (the generated one of gencorpus.py and the real one of
# realcorpus.py, as bench/run.sh leaves them) it runs 22 queries: rare and
# common literals, ignore case, a regular expression, whole words, keyword 2
# with a window, an exclusion keyword, a Japanese word plain, ignoring case
# and in a regular expression, the names of files without hits, line counts,
# --show-encoding, a 2 MiB file, a line of 3 MiB, alternations (also ignoring
# case), whole words of a second word and of the regular expression, the
# kana and width folds, a Unicode script class and romaji. The engine's file order
# is not fixed, so the file blocks of each output (and the lines of a line
# count and of the error output) are sorted by path before the comparison;
# the exit statuses are compared as they are. Prints one line per query,
# naming what differs (exit status, standard output, error output), and exits
# 1 when anything did, with the outputs kept in a folder for inspection.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
corpus=/tmp/morfind-corpus
real=/tmp/morfind-real
[ $# -ge 2 ] || { sed -n '2,18p' "$0"; exit 2; }
old="$1"
new="$2"
shift 2
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) corpus="$2"; shift 2 ;;
    --real) real="$2"; shift 2 ;;
    --no-real) real=""; shift ;;
    *) echo "compare.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for bin in "$old" "$new"; do
  [ -x "$bin" ] || { echo "compare.sh: $bin is not an executable" >&2; exit 2; }
done
[ -d "$corpus/src" ] || { echo "compare.sh: no generated corpus in $corpus (bench/run.sh or gencorpus.py)" >&2; exit 2; }

work="$(mktemp -d /tmp/morfind-compare.XXXXXX)"
failed=0
trap '[ "$failed" = 1 ] || rm -rf "$work"' EXIT

# The output with its file blocks sorted by path; without file lines (a
# line count), its lines sorted.
normalize() {
  python3 -c '
import sys
lines = sys.stdin.buffer.read().split(b"\n")
if lines and lines[-1] == b"":
    lines.pop()
if not any(l.startswith(b"::") for l in lines):
    lines.sort()
    blocks = [[l] for l in lines]
else:
    blocks = []
    for l in lines:
        if l.startswith(b"::") or not blocks:
            blocks.append([])
        blocks[-1].append(l)
    blocks.sort(key=lambda b: b[0])
sys.stdout.buffer.write(b"".join(l + b"\n" for b in blocks for l in b))
'
}

# A 2 MiB file and a file of one line of 3 MiB, made of the corpus's own
# text, each with hits of the common word.
make_large() {
  local from="$1" to="$2" word="$3"
  mkdir -p "$to"
  find "$from" -type f -name '*.[ch]' -size -200k 2>/dev/null | sort | head -200 | xargs cat 2>/dev/null \
    | head -c 2097152 > "$to/two-mib.c" || true
  { printf 'start %s ' "$word"; cat "$to/two-mib.c" "$to/two-mib.c" | head -c 3145728 | tr '\n\r' '  ' || true;
    printf ' %s end\n' "$word"; } > "$to/long-line.txt"
}

run_one() {
  local label="$1" name="$2"
  shift 2
  local o="$work/$label-$name"
  local rc_old=0 rc_new=0
  "$old" "$@" > "$o.old.out" 2> "$o.old.err" || rc_old=$?
  "$new" "$@" > "$o.new.out" 2> "$o.new.err" || rc_new=$?
  normalize < "$o.old.out" > "$o.old.sorted"
  normalize < "$o.new.out" > "$o.new.sorted"
  sort "$o.old.err" > "$o.old.errsorted"
  sort "$o.new.err" > "$o.new.errsorted"
  local lines
  if grep -q '^::' "$o.new.sorted"; then
    lines="$(grep -c '^  ' "$o.new.sorted" || true) hit lines"
  else
    lines="$(wc -l < "$o.new.sorted") lines"
  fi
  local differs=""
  [ "$rc_old" = "$rc_new" ] || differs="$differs exit($rc_old/$rc_new)"
  cmp -s "$o.old.sorted" "$o.new.sorted" || differs="$differs stdout"
  cmp -s "$o.old.errsorted" "$o.new.errsorted" || differs="$differs stderr"
  if [ -n "$differs" ]; then
    printf 'DIFFERENT  %-8s %-28s in:%s; outputs in %s.*\n' "$label" "$name" "$differs" "$o"
    failed=1
    return
  fi
  printf 'same       %-8s %-28s exit %s, %s, %s bytes\n' "$label" "$name" "$rc_new" "$lines" \
    "$(wc -c < "$o.new.out")"
}

# label, code folder, Japanese folder, rare, common, ignore-case word,
# regexp, keyword 2, keyword 3, Japanese word, Japanese regexp, an
# alternation of words, a romaji word
run_corpus() {
  local label="$1" src="$2" ja="$3" rare="$4" common="$5" icase="$6" rx="$7" k2="$8" k3="$9"
  local jword="${10}" jrx="${11}" alt="${12}" romaji="${13}"
  local base=(--mask '*.*' --max-size 2047)
  make_large "$src" "$work/$label-large" "$common"
  run_one "$label" rare "${base[@]}" "$rare" "$src"
  run_one "$label" common "${base[@]}" "$common" "$src"
  run_one "$label" ignore-case "${base[@]}" -i "$icase" "$src"
  run_one "$label" regexp "${base[@]}" -E "$rx" "$src"
  run_one "$label" whole-word "${base[@]}" -w "$common" "$src"
  run_one "$label" keyword2-window "${base[@]}" --keyword2 "$k2" --within 3 "$common" "$src"
  run_one "$label" keyword3 "${base[@]}" --exclude-keyword "$k3" "$common" "$src"
  run_one "$label" japanese "${base[@]}" "$jword" "$ja"
  run_one "$label" japanese-ignore-case "${base[@]}" -i "$jword" "$ja"
  run_one "$label" japanese-regexp "${base[@]}" -E "$jrx" "$ja"
  run_one "$label" names-without-hits "${base[@]}" --names "$rare" "$src"
  run_one "$label" line-counts "${base[@]}" --count-lines "$src"
  run_one "$label" show-encoding "${base[@]}" --show-encoding "$jword" "$ja"
  run_one "$label" two-mib-file "${base[@]}" "$common" "$work/$label-large/two-mib.c"
  run_one "$label" long-line "${base[@]}" "$common" "$work/$label-large/long-line.txt"
  run_one "$label" alternation "${base[@]}" -E "$alt" "$src"
  run_one "$label" alternation-ignore-case "${base[@]}" -i -E "$alt" "$src"
  run_one "$label" whole-word-keyword2 "${base[@]}" -w "$k2" "$src"
  run_one "$label" whole-word-regexp "${base[@]}" -w -E "$rx" "$src"
  run_one "$label" japanese-folded "${base[@]}" --fold-kana --fold-width "$jword" "$ja"
  run_one "$label" japanese-han "${base[@]}" -E '\p{Han}+の' "$ja"
  run_one "$label" romaji "${base[@]}" --romaji "$romaji" "$ja"
}

run_corpus generated "$corpus/src" "$corpus/ja" quuxRarity42 buffer errorhandler '[a-z]+_count *= *[0-9]+' \
  size caller '検索エンジン' '(検索|エンジン)[^ ]' 'read_block|emit_event|validate' kensaku
if [ -n "$real" ]; then
  [ -d "$real/tree" ] || { echo "compare.sh: no real corpus in $real (bench/run.sh or realcorpus.py)" >&2; exit 2; }
  run_corpus real "$real/tree" "$real/ja" sched_setattr return filename '[a-z]+_size *= *[0-9]+' NULL 0 \
    'ファイル' 'ファイル(名|を|の)' 'malloc|calloc|realloc' fairu
fi
if [ "$failed" = 1 ]; then
  echo "compare.sh: outputs differ (kept in $work)" >&2
  exit 1
fi
echo "compare.sh: every output is the same"
