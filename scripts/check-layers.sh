#!/usr/bin/env bash
# Checks that every library stays on its floor: no include of a header from a higher floor, no link
# to a library of a higher floor, and no Qt Widgets below floor 4 outside the UI packages.
#
#   scripts/check-layers.sh <source-dir> <build-dir>
#
# Floors come from cmake/floors.txt; the libraries and their links from <build-dir>/purgo-libraries.txt,
# which the configure step writes. Tests, tools and benchmarks are not checked: they sit on top.
set -euo pipefail
src=${1:?source folder}
build=${2:?build folder}
floors="$src/cmake/floors.txt"
libs="$build/purgo-libraries.txt"
[ -f "$libs" ] || { echo "check-layers: $libs is missing; configure first" >&2; exit 2; }

# floor_of <relative path>: the floor of the longest folder in floors.txt containing the path, or "".
floor_of() {
  awk -v p="$1" '
    /^#/ || NF < 2 { next }
    { f = $1; if ((p == f || index(p, f "/") == 1) && length(f) > best) { best = length(f); floor = $2 } }
    END { print floor }' "$floors"
}

fail=0
declare -A lib_floor lib_dir
while read -r target dir _; do
  [ -n "$target" ] || continue
  lib_dir[$target]=$dir
  lib_floor[$target]=$(floor_of "$dir")
  if [ -z "${lib_floor[$target]}" ]; then
    echo "check-layers: $target ($dir) has no floor in cmake/floors.txt"
    fail=1
  fi
done < "$libs"

# Links.
while read -r target dir deps; do
  [ -n "$target" ] || continue
  mine=${lib_floor[$target]:-0}
  for dep in ${deps//;/ }; do
    if [ "$dep" = "Qt6::Widgets" ] && [ "$mine" -le 3 ] && [[ "$dir" != packages/* ]]; then
      echo "check-layers: $target (floor $mine, $dir) links Qt Widgets"
      fail=1
    fi
    [[ "$dep" == purgo_* ]] || continue
    theirs=${lib_floor[$dep]:-}
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$mine" ]; then
      echo "check-layers: $target (floor $mine, $dir) links $dep (floor $theirs, ${lib_dir[$dep]})"
      fail=1
    fi
  done
done < "$libs"

# Includes: every library source outside tests includes only headers of its floor or lower.
cd "$src"
declare -A cache
while IFS= read -r file; do
  case "$file" in */tests/*|tests/*|tools/*|bench/*|build*) continue ;; esac
  key=${file%/*}
  if [ -z "${cache[$key]+x}" ]; then cache[$key]=$(floor_of "$key"); fi
  mine=${cache[$key]}
  [ -n "$mine" ] || continue
  while IFS= read -r inc; do
    idir=${inc%/*}
    if [ -z "${cache[$idir]+x}" ]; then cache[$idir]=$(floor_of "$idir"); fi
    theirs=${cache[$idir]}
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$mine" ]; then
      echo "check-layers: $file (floor $mine) includes $inc (floor $theirs)"
      fail=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##')

if [ "$fail" -ne 0 ]; then
  echo "check-layers: a library reaches above its floor (see ARCHITECTURE.md §3)"
  exit 1
fi
echo "check-layers: every library stays on its floor"
