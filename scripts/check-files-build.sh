#!/usr/bin/env bash
# Compiles every source file of a configured build on its own, with -fsyntax-only and without the
# shared precompiled header, so that a file that builds only inside its unity batch (a name from
# another file's anonymous namespace) or only through the precompiled header (an include it lacks)
# fails here, as it fails in the sanitizer builds and in a build without unity batches.
#
#   scripts/check-files-build.sh [build folder, default build] [jobs, default nproc]
#
# The commands are the build's own (compile_commands.json, as CMake writes it: one field a line);
# a unity batch stands for the sources it includes, each checked with the batch's command. A
# source that several targets compile is checked once, with the first command that names it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "check-files-build: $db not found (configure the build first)" >&2; exit 2; }
command -v ninja >/dev/null || { echo "check-files-build: ninja not found" >&2; exit 2; }

out=$build/files-build.ninja
declare -A seen=()
n=0
{
  # ninja's own log of what it ran stays in the build folder.
  printf 'builddir = %s\n\nrule syntax\n  command = $cmd\n  description = syntax $src\n\n' "$build"
  dir="" cmd=""
  while IFS= read -r line; do
    case "$line" in
      '  "directory": "'*) dir=${line#'  "directory": "'}; dir=${dir%'",'} ;;
      '  "command": "'*)
        cmd=${line#'  "command": "'}; cmd=${cmd%'",'}
        cmd=${cmd//'\"'/'"'}; cmd=${cmd//'\\'/'\'}
        # The shared precompiled header goes, and so do the object and the dependency file.
        cmd=$(sed -E -e 's/ -Xclang -include-pch -Xclang [^ ]+//g' \
                     -e 's/ -Xclang -include -Xclang [^ ]*cmake_pch[^ ]*//g' \
                     -e 's/ -include [^ ]*cmake_pch[^ ]*//g' -e 's/ -Winvalid-pch//g' \
                     -e 's/ -MD -MT [^ ]+ -MF [^ ]+//' -e 's/ -o [^ ]+//' -e 's/ -c [^ ]+$//' <<<"$cmd") ;;
      '  "file": "'*)
        src=${line#'  "file": "'}; src=${src%'",'}; src=${src%'"'}
        case "$src" in
          *.c|*.cc|*.cpp|*.cxx) ;;
          *) continue ;;
        esac
        case "$src" in
          */cmake_pch.*|*/mocs_compilation.cpp|*_autogen/*) continue ;;
        esac
        sources=("$src")
        if [[ "$src" =~ /unity_[0-9]+_(c|cxx)\.(c|cxx)$ ]]; then
          mapfile -t sources < <(sed -n -E 's/^#include "([^"]+)".*/\1/p' "$src")
        fi
        for one in "${sources[@]}"; do
          [ -z "${seen[$one]+x}" ] || continue
          seen[$one]=1
          n=$((n + 1))
          line="cd $dir && $cmd -fsyntax-only $one"
          printf 'build syntax-%d: syntax\n  cmd = %s\n  src = %s\n\n' "$n" "${line//\$/\$\$}" "${one//\$/\$\$}"
        done ;;
    esac
  done <"$db"
} >"$out"
[ "$n" -gt 0 ] || { echo "check-files-build: no source file in $db" >&2; exit 2; }
echo "check-files-build: $n source files, $jobs at a time"
status=0
ninja -f "$out" -j "$jobs" -k 0 --quiet || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-files-build: a source file does not build on its own (the first error of each stands above)" >&2
  exit 1
fi
echo "check-files-build: every source file builds on its own"
