#!/usr/bin/env bash
# Sets up, builds and runs the test suite through CTest.
#   tools/test.sh                 normal build (RelWithDebInfo) in build/, every test
#   tools/test.sh address         ASan+UBSan Debug build (Q_ASSERTs on) in build-address/, every test
#   tools/test.sh thread [REGEX]  TSan build in build-thread/, the threaded code's tests
#                                 (or those matching REGEX)
# With CI=true (as .ci/run is started) compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
san="${1:-}"
filter="${2:-}"
dir=build
type=RelWithDebInfo
[ -n "$san" ] && dir="build-$san"
# Qt turns Q_ASSERT off outside Debug builds; the ASan+UBSan run is the one
# that checks the asserts.
[ "$san" = "address" ] && type=Debug
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DMORFIND_SANITIZE="$san" -DMORFIND_WERROR="$werror" >/dev/null
if [ "$type" = "Debug" ] && grep -q QT_NO_DEBUG "$dir/compile_commands.json"; then
  echo "test.sh: Q_ASSERT is compiled out in $dir; this run is meant to check the asserts" >&2
  exit 1
fi
targets=()
if [ "$san" = "thread" ]; then
  # The race checker watches the threaded code: the engine, the spool, the
  # platform layer, the search session, the queues, the bound on results
  # held ahead of their reader and the headless front end.
  threaded=(tst_engine tst_spool tst_session tst_walk tst_platform tst_encoding tst_cli tst_queues tst_resultbound)
  targets=(--target "${threaded[@]}" morfind-grep)
  if [ -z "$filter" ]; then
    filter="^($(IFS='|'; echo "${threaded[*]}"))\$"
  fi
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
