#!/usr/bin/env bash
# Runs check-layers.sh over small trees made here: a sound one, then one break of the floors each.
#
#   scripts/tests/check-layers-test.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree <name>: a tree of three floors (base, core, ui; ui may use widgets) whose libraries are
# purgo_base_text (base/text), purgo_core_store and purgo_core_scan (core/store, core/scan) and
# purgo_ui_list (ui/list).
tree() {
  local t=$work/$1
  mkdir -p "$t/src/cmake" "$t/build" "$t/src/base/text" "$t/src/core/store" "$t/src/core/scan" "$t/src/ui/list" "$t/src/core/scan/tests"
  printf '# bottom up\nbase\ncore\nui widgets\n' > "$t/src/cmake/floors.txt"
  cat > "$t/build/purgo-libraries.txt" <<EOF
purgo_base_text base/text Qt6::Core
purgo_core_store core/store purgo_base_text Qt6::Core
purgo_core_scan core/scan purgo_core_store purgo_base_text
purgo_ui_list ui/list purgo_core_scan Qt6::Widgets
EOF
  echo '#include "base/text/Text.h"' > "$t/src/core/store/Store.h"
  printf '#include "core/store/Store.h"\n#include "base/text/Text.h"\n' > "$t/src/core/scan/Scan.cpp"
  echo '#include "core/scan/Scan.h"' > "$t/src/ui/list/List.cpp"
  echo '#include "ui/list/List.h"' > "$t/src/core/scan/tests/ScanTest.cpp" # tests may reach up
  : > "$t/src/base/text/Text.h"
  echo "$t"
}

# expect <tree> <0|1> <text the output must hold> <what the case is>
expect() {
  local t=$1 want=$2 text=$3 what=$4 out rc=0
  out=$(cd "$work" && "$check" "$t/src" "$t/build" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL: $what (status $rc, expected $want; wanted \"$text\")"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

t=$(tree sound)
expect "$t" 0 "every library is named after its folder, stays on its floor" "a tree in floors passes"

t=$(tree back-include)
echo '#include "ui/list/List.h"' >> "$t/src/core/store/Store.h"
expect "$t" 1 "core/store/Store.h includes ui/list/List.h, a higher floor" "an include of a higher floor fails"

t=$(tree back-link)
sed -i 's/^purgo_core_store core\/store purgo_base_text/purgo_core_store core\/store purgo_base_text purgo_ui_list/' "$t/build/purgo-libraries.txt"
expect "$t" 1 "purgo_core_store (core/store) links purgo_ui_list (ui/list), a higher floor" "a link to a higher floor fails"

t=$(tree same-floor-cycle)
sed -i 's/^purgo_core_store core\/store purgo_base_text/purgo_core_store core\/store purgo_base_text purgo_core_scan/' "$t/build/purgo-libraries.txt"
expect "$t" 1 "libraries link in a circle" "two libraries of one floor that link each other fail"

t=$(tree long-cycle)
cat >> "$t/build/purgo-libraries.txt" <<EOF
purgo_core_a core/a purgo_core_b
purgo_core_b core/b purgo_core_c
purgo_core_c core/c purgo_core_a
EOF
expect "$t" 1 "purgo_core_c -> purgo_core_a" "a circle through three libraries fails and is named"

t=$(tree two-way-folders)
echo '#include "core/scan/Scan.h"' >> "$t/src/core/store/Store.h"
expect "$t" 1 "folders include each other both ways: core/scan <-> core/store" "two folders of one floor that include each other fail"

t=$(tree widgets-low)
sed -i 's/^purgo_core_store core\/store purgo_base_text Qt6::Core/purgo_core_store core\/store purgo_base_text Qt6::Widgets/' "$t/build/purgo-libraries.txt"
expect "$t" 1 "purgo_core_store (core/store) links Qt Widgets below the widgets floor" "Qt Widgets below the widgets floor fails"

t=$(tree no-floor)
echo "purgo_stray_thing stray/thing purgo_base_text" >> "$t/build/purgo-libraries.txt"
expect "$t" 1 "purgo_stray_thing (stray/thing) stands in no folder of cmake/floors.txt" "a library outside every floor fails"

t=$(tree misnamed)
echo "purgo_file_cache core/file-cache purgo_base_text" >> "$t/build/purgo-libraries.txt"
expect "$t" 1 "purgo_file_cache (core/file-cache) is not named after its folder: it is purgo_core_file_cache" "a library not named after its folder fails"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case holds"
