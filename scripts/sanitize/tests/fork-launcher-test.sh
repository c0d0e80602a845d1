#!/usr/bin/env bash
# Runs a small probe of the kernel's process calls with and without scripts/sanitize/fork-launcher.c
# and checks that the launcher refuses exactly waitid on a process descriptor (EINVAL, as a kernel
# that knows none answers), in the program it runs and in what that program starts, while
# pidfd_open and waitid on a process id still work.
#
#   scripts/sanitize/tests/fork-launcher-test.sh <source-dir>
# Exits 77 (skipped) without a C compiler, or where the kernel itself knows no process descriptors.
set -euo pipefail
src=${1:?source folder}
cc=$(command -v cc || command -v clang-14 || true)
[ -n "$cc" ] || { echo "SKIP: no C compiler"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cc" -O1 -Wall -Wextra -Werror -o "$work/fork-launcher" "$src/scripts/sanitize/fork-launcher.c"
"$cc" -O1 -Wall -Wextra -o "$work/waitid-probe" "$src/scripts/sanitize/tests/waitid-probe.c"

plain=$("$work/waitid-probe")
if ! grep -qx "waitid pidfd ok" <<<"$plain"; then
  echo "SKIP: this kernel knows no process descriptors of its own:"
  echo "$plain"
  exit 77
fi
launched=$("$work/fork-launcher" "$work/waitid-probe")
expected="pidfd_open ok
waitid pidfd EINVAL
waitid pid ok
child pidfd_open ok
child waitid pidfd EINVAL
child waitid pid ok"
if [ "$launched" != "$expected" ]; then
  echo "FAIL: under the launcher the probe answered"
  echo "$launched"
  echo "instead of"
  echo "$expected"
  exit 1
fi
# A program it cannot run is told apart from one that fails.
status=0
"$work/fork-launcher" "$work/no-such-program" 2>/dev/null || status=$?
[ "$status" -eq 127 ] || { echo "FAIL: a missing program gave status $status, not 127"; exit 1; }
echo "the launcher refuses waitid on process descriptors only, also in the processes its program starts"
