#!/usr/bin/env bash
# Runs check-names.sh over small trees made here: docs that name what the code has, then one fault
# each.
#
#   scripts/tests/check-names-test.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-names.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree <name> <glossary rows> <architecture's screens sentence> [extra code line]
tree() {
  local t=$work/$1
  mkdir -p "$t/docs" "$t/engine/removal" "$t/screens/main-window-list" "$t/screens/history"
  printf 'class MultiStepRemover { bool isActionEnabled() const; };\n%s\n' "${4:-}" > "$t/engine/removal/MultiStepRemover.h"
  printf '# Glossary\n\n| name | where |\n|---|---|\n%s\n\n## Old spellings\n\n| old spelling | name in the code |\n|---|---|\n| `MultiiStepRemover` | `MultiStepRemover` |\n' "$2" > "$t/docs/glossary.md"
  printf '# Tree\n\n%s\n' "$3" > "$t/docs/architecture.md"
  echo "$t"
}

# expect <tree> <0|1> <text the output must hold> <what the case is>
expect() {
  local t=$1 want=$2 text=$3 what=$4 out rc=0
  out=$("$check" "$t" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL: $what (status $rc, expected $want; wanted \"$text\")"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

screens='**screens/**: `main-window*` and `history`.'
t=$(tree sound '| `MultiStepRemover::isActionEnabled()`, `HR…` | `engine/removal` |' "$screens")
expect "$t" 0 "every name the glossary gives is the code's" "names the code has, a folder and a prefix pass"

t=$(tree misspelt '| `MultiStepRemover::isActionEnabeld()` | `engine/removal` |' "$screens")
expect "$t" 1 "names \`MultiStepRemover::isActionEnabeld()\`, but the code has no \`isActionEnabeld\`" \
  "a member the code does not have fails"

t=$(tree gone-folder '| `MultiStepRemover` | `engine/removal-engine` |' "$screens")
expect "$t" 1 "names \`engine/removal-engine\`, which is no file or folder of the tree" "a folder that is gone fails"

t=$(tree old-still-there '| `MultiStepRemover` | `engine/removal` |' "$screens" 'struct MultiiStepRemover;')
expect "$t" 1 "lists \`MultiiStepRemover\` as an old spelling, but the code still has it" \
  "an old spelling the code still has fails"

t=$(tree unnamed-screen '| `MultiStepRemover` | `engine/removal` |' '**screens/**: `main-window*`.')
expect "$t" 1 "screens/history is named nowhere" "a screen folder the architecture leaves out fails"

if [ "$failures" -ne 0 ]; then
  echo "check-names-test: $failures case(s) failed"
  exit 1
fi
echo "check-names-test: every case gave what it should"
