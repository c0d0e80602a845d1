#!/usr/bin/env bash
# Checks that every program of the suite carries the suite's own code in itself.
#
#   scripts/check-programs.sh <build folder> <program file>...
#
# The libraries are shared for the tests; the programs link their archive twins. A program that
# still needs a libpurgo_*.so, or looks for libraries in the build folder, would run two copies
# of a library's state side by side, and the privileged helper would load code from a folder its
# user can write.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
status=0
for program in "$@"; do
  dynamic=$(readelf -d "$program")
  needed=$(grep -o 'Shared library: \[libpurgo[^]]*\]' <<<"$dynamic" || true)
  if [ -n "$needed" ]; then
    echo "$program needs the suite's shared libraries:"
    sed 's/^/  /' <<<"$needed"
    status=1
  fi
  if grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic" | grep -qF "$build"; then
    echo "$program looks for libraries in the build folder:"
    grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic" | sed 's/^/  /'
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# programs carry the suite in themselves"
exit "$status"
