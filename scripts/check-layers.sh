#!/usr/bin/env bash
# Checks that the tree stands in floors, one top-level folder a floor (cmake/floors.txt, bottom up):
#   - no library links a library of a higher floor, and no library links another that links it back,
#     directly or through others (no cycle, on one floor or across floors);
#   - no product source includes a header of a higher floor;
#   - no two folders include each other both ways, neither two top-level folders nor two folders
#     one level down (engine/kb and engine/apps, say);
#   - nothing below the floor marked "widgets" links Qt Widgets;
#   - every library is named after its folder: purgo_ and the folder's path, "/" and "-" written
#     "_" (engine/kb/core makes purgo_engine_kb_core), so that a link names where it goes.
#
#   scripts/check-layers.sh <source-dir> <build-dir>
#
# The libraries and their links come from <build-dir>/purgo-libraries.txt, which the configure step
# writes. Tests, fuzz targets, benchmarks and tools are not checked: they sit on top.
set -euo pipefail
src=${1:?source folder}
build=${2:?build folder}
floors="$src/cmake/floors.txt"
libs="$build/purgo-libraries.txt"
[ -f "$libs" ] || { echo "check-layers: $libs is missing; configure first" >&2; exit 2; }
[ -f "$floors" ] || { echo "check-layers: $floors is missing" >&2; exit 2; }

declare -A floor_of
widgets_floor=0
n=0
while read -r folder mark _; do
  [ -n "$folder" ] && [[ "$folder" != \#* ]] || continue
  n=$((n + 1))
  floor_of[$folder]=$n
  [ "${mark:-}" = "widgets" ] && widgets_floor=$n
done < "$floors"

fail=0
say() { echo "check-layers: $*"; fail=1; }

# Libraries: each one's floor is its top-level folder's.
declare -A lib_floor lib_dir
while read -r target dir _; do
  [ -n "$target" ] || continue
  lib_dir[$target]=$dir
  lib_floor[$target]=${floor_of[${dir%%/*}]:-}
  [ -n "${lib_floor[$target]}" ] || say "$target ($dir) stands in no folder of cmake/floors.txt"
  named="purgo_${dir//[\/-]/_}"
  [ "$target" = "$named" ] || say "$target ($dir) is not named after its folder: it is $named"
done < "$libs"

# Links: never upwards, no Qt Widgets below the widgets floor.
while read -r target dir deps; do
  [ -n "$target" ] || continue
  mine=${lib_floor[$target]:-0}
  for dep in ${deps//;/ }; do
    if [ "$dep" = "Qt6::Widgets" ] && [ "$widgets_floor" -gt 0 ] && [ "$mine" -lt "$widgets_floor" ]; then
      say "$target ($dir) links Qt Widgets below the widgets floor"
    fi
    [[ "$dep" == purgo_* ]] || continue
    theirs=${lib_floor[$dep]:-}
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$mine" ]; then
      say "$target ($dir) links $dep (${lib_dir[$dep]}), a higher floor"
    fi
  done
done < "$libs"

# Library cycles: a depth-first walk over the links between the project's libraries.
cycles=$(awk '
  { for (i = 3; i <= NF; i++) { n = split($i, d, ";"); for (j = 1; j <= n; j++) if (d[j] ~ /^purgo_/) { out[$1] = out[$1] " " d[j] } }
    libs[$1] = 1 }
  function visit(v,    k, m, e, w) {
    state[v] = 1; path[++depth] = v
    m = split(out[v], e, " ")
    for (k = 1; k <= m; k++) {
      w = e[k]
      if (!(w in libs)) continue
      if (state[w] == 1) {
        for (i = depth; i > 1 && path[i] != w; i--) ;
        line = ""; for (j = i; j <= depth; j++) line = line path[j] " -> "
        print line w
      }
      else if (state[w] == 0) visit(w)
    }
    state[v] = 2; depth--
  }
  END { for (v in libs) if (state[v] == 0) visit(v) }' "$libs")
if [ -n "$cycles" ]; then
  while IFS= read -r c; do say "libraries link in a circle: $c"; done <<< "$cycles"
fi

# Includes: upwards ones, and the folders they join.
cd "$src"
sources() {
  git ls-files --cached --others --exclude-standard '*.h' '*.hpp' '*.cpp' 2>/dev/null ||
    find . -name '*.h' -o -name '*.hpp' -o -name '*.cpp' | sed 's#^\./##'
}
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  case "$file" in */tests/*|tests/*|*/fuzz/*|*/testdata/*|tools/*|bench/*|build*) continue ;; esac
  top=${file%%/*}
  mine=${floor_of[$top]:-}
  [ -n "$mine" ] || continue
  while IFS= read -r inc; do
    itop=${inc%%/*}
    theirs=${floor_of[$itop]:-}
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$mine" ]; then
      say "$file includes $inc, a higher floor"
    fi
    echo "$file $inc" >> "$edges"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(sources)

pairs=$(awk '
  function folder(p, levels,    n, a) { n = split(p, a, "/"); if (levels == 1 || n <= 2) return a[1]; return a[1] "/" a[2] }
  { for (l = 1; l <= 2; l++) { s = folder($1, l); t = folder($2, l); if (s != t) seen[s " " t] = 1 } }
  END { for (e in seen) { split(e, a, " "); if ((a[2] " " a[1]) in seen && a[1] < a[2]) print a[1] " <-> " a[2] } }' "$edges" | sort)
if [ -n "$pairs" ]; then
  while IFS= read -r p; do say "folders include each other both ways: $p"; done <<< "$pairs"
fi

if [ "$fail" -ne 0 ]; then
  echo "check-layers: the tree does not stand in floors (see docs/architecture.md)"
  exit 1
fi
echo "check-layers: every library is named after its folder, stays on its floor, links no circle, and no two folders include each other both ways"
