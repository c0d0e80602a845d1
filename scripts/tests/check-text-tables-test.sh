#!/usr/bin/env bash
# Runs check-text-tables.sh over small trees made here: two classes filling one string table and
# the code that uses them pass; then a key twice across the two files, a placeholder the member
# hands nothing for, a text no code uses, and a listed text that the code uses again each fail.
#
#   scripts/tests/check-text-tables-test.sh <text table generator>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-text-tables.sh
generator=${1:?the text table generator}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
tab=$'\t'

tree() {
  local t=$work/$1
  mkdir -p "$t/engine/texts/tables" "$t/screens/list" "$t/scripts" "$t/build"
  printf '@class ListLocalizable\nsortByName%sSort_Name%s-%sName%s\nfilesCount%sFiles_Count%scount:int%s%%d {file|files}%s\n' \
    "$tab" "$tab" "$tab" "$tab" "$tab" "$tab" "$tab" "$tab" > "$t/engine/texts/tables/ListLocalizable.tsv"
  printf '@class ShellListLocalizable\n@strings ListLocalizable\ngreeting%sGreeting%sname:text%sHello, %%@%s\n' \
    "$tab" "$tab" "$tab" "$tab" > "$t/engine/texts/tables/ShellListLocalizable.tsv"
  cat > "$t/screens/list/List.cpp" <<'C'
QString a() { return ListLocalizable::sortByName() + ListLocalizable::filesCount(2); }
QString b() { return ShellListLocalizable::greeting(QStringLiteral("you")); }
C
  printf 'main %s\nmain %s\n' "$t/engine/texts/tables/ListLocalizable.tsv" "$t/engine/texts/tables/ShellListLocalizable.tsv" > "$t/build/purgo-text-tables.txt"
  echo '# none' > "$t/scripts/unused-texts.txt"
  echo "$t"
}

expect() {
  local t=$1 want=$2 text=$3 what=$4 out rc=0
  out=$(PURGO_UNUSED_TEXTS="$t/scripts/unused-texts.txt" "$check" "$t" "$t/build" "$generator" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL: $what (status $rc, expected $want; wanted \"$text\")"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

t=$(tree sound)
expect "$t" 0 "every text used but the 0 listed" "tables whose texts the code uses pass"

t=$(tree twice)
printf 'other%sSort_Name%s-%sName again%s\n' "$tab" "$tab" "$tab" "$tab" >> "$t/engine/texts/tables/ShellListLocalizable.tsv"
echo 'QString c() { return ShellListLocalizable::other(); }' >> "$t/screens/list/List.cpp"
expect "$t" 1 "the key stands in the table ListLocalizable of the bundle main already" "a key twice in one string table across two files fails"

t=$(tree placeholder)
printf 'named%sNamed%s-%s%%@ is here%s\n' "$tab" "$tab" "$tab" "$tab" >> "$t/engine/texts/tables/ShellListLocalizable.tsv"
echo 'QString c() { return ShellListLocalizable::named(); }' >> "$t/screens/list/List.cpp"
expect "$t" 1 "which the member does not hand over" "a placeholder the member hands nothing for fails"

t=$(tree unused)
sed -i 's/ + ListLocalizable::filesCount(2)//' "$t/screens/list/List.cpp"
expect "$t" 1 "ListLocalizable::filesCount is used by no code of the product" "a text no code uses fails"
echo 'ListLocalizable::filesCount' >> "$t/scripts/unused-texts.txt"
expect "$t" 0 "every text used but the 1 listed" "a listed unused text passes"

t=$(tree used-again)
echo 'ListLocalizable::filesCount' >> "$t/scripts/unused-texts.txt"
expect "$t" 1 "lists ListLocalizable::filesCount, which the code uses now" "a listed text the code uses again fails"

if [ "$failures" -ne 0 ]; then
  echo "check-text-tables-test: $failures case(s) failed"
  exit 1
fi
echo "check-text-tables-test: every case gave what it should"
