#!/usr/bin/env bash
# Runs the desktop driver on a fresh X server (Xvfb, no window manager) inside a session bus.
#     desktop-test.sh <driver> <build folder> <pictures folder>
# Exits 77 (skipped) where Xvfb is not installed.
set -euo pipefail
driver=$1 build=$2 out=$3
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps.sh installs the xvfb package)"
  exit 77
fi
if ! command -v dbus-run-session >/dev/null 2>&1; then
  echo "SKIP: dbus-run-session is not installed"
  exit 77
fi
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display number and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$work/display" || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# In a sanitizer build run by scripts/sanitize.sh, the reports of the driver and of every program
# it starts go to files named after this test (a later option overrides an earlier one).
if [ -n "${PURGO_SANITIZER_LOGS:-}" ]; then
  for variable in ASAN_OPTIONS TSAN_OPTIONS UBSAN_OPTIONS; do
    export "$variable=${!variable:-}:log_path=$PURGO_SANITIZER_LOGS/desktop.ProgramsOnXvfb"
  done
fi
dbus-run-session -- "$driver" --build "$build" --out "$out"
