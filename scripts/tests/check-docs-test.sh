#!/usr/bin/env bash
# Runs check-docs.sh over a small tree made here: docs whose orders are the links', then one fault
# each; and the order it prints.
#
#   scripts/tests/check-docs-test.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-docs.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree <name> <table row>: floors base and core; core/store links base/text, core/scan-index links
# core/store, core/scan-view links core/scan-index; the docs' table holds the one row given.
tree() {
  local t=$work/$1
  mkdir -p "$t/src/cmake" "$t/src/docs" "$t/build"
  printf '# bottom up\nbase\ncore\n' > "$t/src/cmake/floors.txt"
  cat > "$t/build/purgo-libraries.txt" <<LIBS
purgo_core_scan_view core/scan-view purgo_core_scan_index Qt6::Core
purgo_core_scan_index core/scan-index purgo_core_store
purgo_core_store core/store purgo_base_text Qt6::Core
purgo_base_text base/text Qt6::Core
LIBS
  printf '# Tree\n\n| part | folders (lowest first) | what |\n|---|---|---|\n%s\n\nAfter the table.\n' "$2" > "$t/src/docs/architecture.md"
  echo "$t"
}

# expect <tree> <0|1> <text the output must hold> <what the case is>
expect() {
  local t=$1 want=$2 text=$3 what=$4 out rc=0
  out=$("$check" "$t/src" "$t/build" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL: $what (status $rc, expected $want; wanted \"$text\")"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

t=$(tree sound '| scan | `text`, `store`, `scan-*` | finding |')
expect "$t" 0 "every order the docs give is the libraries' links' order" "an order that the links keep passes"

t=$(tree inverted '| scan | `store`, `scan-view`, `scan-index` | finding |')
expect "$t" 1 "docs/architecture.md:5: \`scan-view\` stands before \`scan-index\`, but core/scan-view links core/scan-index" \
  "a folder listed before one it links fails, with the line"

t=$(tree through-others '| scan | `scan-view`, `text` | finding |')
expect "$t" 1 "\`scan-view\` stands before \`text\`, but core/scan-view links base/text (directly or through others)" \
  "a link through other libraries counts"

t=$(tree missing '| scan | `store`, `scanner` | finding |')
expect "$t" 1 "\`scanner\` names no folder with a library" "a name of no folder fails"

t=$(tree sound-order '| scan | `text` | finding |')
order=$("$check" --order "$t/src" "$t/build" | tr '\n' ' ')
if [ "$order" != "base/text core/store core/scan-index core/scan-view " ]; then
  echo "FAIL: the order printed is floors bottom up, each folder after what it links (got: $order)"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case holds"
