#!/usr/bin/env bash
# The project's C++ layout (.clang-format) over every tracked .cpp and .h.
#   tools/format.sh check   lists the files off the layout, exits 1 if any
#   tools/format.sh apply   rewrites them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-check}"
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed (tools/setup.sh)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
case "$mode" in
apply)
  clang-format -i --style=file "${files[@]}"
  ;;
check)
  off=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror --style=file "$f" >/dev/null 2>&1 || off+=("$f")
  done
  if [ ${#off[@]} -gt 0 ]; then
    echo "Off the project's layout (fix with: bash tools/format.sh apply):" >&2
    printf '  %s\n' "${off[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files checked, all on the layout"
  ;;
*)
  echo "usage: tools/format.sh check|apply" >&2
  exit 2
  ;;
esac
