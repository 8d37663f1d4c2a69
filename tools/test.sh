#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite through CTest.
#   tools/test.sh                 normal build in build/
#   tools/test.sh address         ASan+UBSan build in build-address/
#   tools/test.sh thread [REGEX]  TSan build in build-thread/, tests matching REGEX
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
san="${1:-}"
filter="${2:-}"
dir=build
[ -n "$san" ] && dir="build-$san"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORFIND_SANITIZE="$san" >/dev/null
targets=()
if [ "$san" = "thread" ]; then
  # The race checker watches the threaded code: the engine, the spool, the
  # platform layer and the headless front end that drives them.
  targets=(--target tst_engine tst_spool tst_platform tst_encoding tst_cli morfind-grep)
fi
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
args=(--test-dir "$dir" --output-on-failure -j"$(nproc)")
[ -n "$filter" ] && args+=(-R "$filter")
ctest "${args[@]}"
