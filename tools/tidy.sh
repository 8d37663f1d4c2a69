#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the project's own sources, in parallel, from
# the normal build's compile_commands.json. Exits non-zero on any finding.
#   tools/tidy.sh [BUILD_DIR]    default build/, configured and built if needed
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
dir="${1:-build}"
command -v run-clang-tidy >/dev/null || { echo "tidy.sh: clang-tidy is not installed (tools/setup.sh)" >&2; exit 2; }
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The generated moc and uic headers must exist for the sources to parse.
cmake --build "$dir" -j"$(nproc)" >/dev/null
# Sources under the project's folders only: moc, uic and rcc output lies in
# the build folder and is left out.
files="^$root/(platform|engine|textfile|settings|views|dialogs|mainwindow|app|cli|tests|bench)/.*\.cpp$"
log="$dir/clang-tidy.log"
if run-clang-tidy -quiet -j"$(nproc)" -p "$dir" "$files" >"$log" 2>&1; then
  echo "clang-tidy: no findings ($(grep -c '"file"' "$dir/compile_commands.json") compile commands)"
else
  # One line per finding (run-clang-tidy colours its output; the colour
  # codes go, and so do the notes that trace each finding's path).
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u >&2 || cat "$log" >&2
  echo "clang-tidy found the above (full output: $log)" >&2
  exit 1
fi
