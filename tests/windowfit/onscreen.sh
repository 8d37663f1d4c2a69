#!/bin/bash
# Runs a command on an X display of its own with one screen of the given
# size (no window manager): onscreen.sh WIDTHxHEIGHT COMMAND [ARG...].
# Exits 77 (skipped) when Xvfb is not installed.
set -u
size=$1
shift
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed (package xvfb): the test needs a screen of ${size}"
  exit 77
fi
scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# -displayfd lets the server pick a free display number.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  echo "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  exit 1
fi
# The display has no desktop behind it: no session bus and no OpenGL, whose
# libraries keep allocations to the end that the leak checker reports.
DISPLAY=":$(cat "$scratch/display")" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none \
  DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
