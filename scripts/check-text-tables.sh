#!/usr/bin/env bash
# Checks every text table of the build together:
# - a key stands once in its string table, also where several classes' files fill one table of
#   the same bundle; each file's own rules (columns, a key twice in one file, placeholders that
#   ask for an argument the member does not hand over or as another kind, the count rule) hold as
#   the generator checks them;
# - every text is used by the product's code: its member is called as Class::member somewhere
#   outside tests, benchmarks and tools, or by a member written by hand in the class's own
#   sources (a choice among texts calls its cases, name_case()); or it is listed in
#   scripts/unused-texts.txt. A listed text that the code uses now, or that no table has, fails
#   too, so that the list only shrinks.
#
#   scripts/check-text-tables.sh <source-dir> <build-dir> <text table generator>
#
# <build-dir>/purgo-text-tables.txt, written by the configure step, names each table's bundle and
# file; the tables of the generator's own tests are left out.
set -euo pipefail
export LC_ALL=C
src=$(cd "${1:?source folder}" && pwd)
build=${2:?build folder}
generator=${3:?the text table generator}
list=${PURGO_TEXT_TABLES:-$build/purgo-text-tables.txt}
[ -f "$list" ] || { echo "check-text-tables: $list is missing; configure first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# The generator's own rules and the rules across files, one bundle's tables at a time.
args=()
while read -r bundle file; do
  [ -n "$file" ] || continue
  args+=(--check-bundle "$bundle" "$file")
done < <(sort "$list" | grep -v '/tests/')
[ ${#args[@]} -gt 0 ] || { echo "check-text-tables: $list names no table" >&2; exit 2; }
"$generator" --check "${args[@]}" || status=1

# The product's sources, outside tests, benchmarks, fuzz targets and tools.
(cd "$src" && find . \( -name 'build' -o -name 'build-*' -o -name .git -o -name tests -o -name bench -o -name fuzz -o -name tools -o -name testdata \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print) | sed 's#^\./##' | sort > "$work/sources"
(cd "$src" && xargs grep -hoE '[A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*' < "$work/sources" | sort -u) > "$work/qualified"

listed=${PURGO_UNUSED_TEXTS:-$src/scripts/unused-texts.txt}
: > "$work/unused"
while read -r bundle file; do
  [ -n "$file" ] || continue
  class=$(sed -n 's/^@class[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$file" | head -1)
  folder=$(dirname "$file")
  # The class's hand-written sources: a .cpp of its name beside the table or one folder up.
  own=()
  for candidate in "$folder/$class.cpp" "$(dirname "$folder")/$class.cpp"; do
    [ -f "$candidate" ] && own+=("$candidate")
  done
  awk -F '\t' '!/^#/ && !/^@/ && NF >= 4 { print FNR "\t" $1 }' "$file" | while IFS=$'\t' read -r line member; do
    name=${member%%[*}
    used=0
    if [[ "$member" == *'['*']' && "$member" != *'[one]' && "$member" != *'[many]' ]]; then
      choice=${member#*[}; choice=${choice%]}
      private="${name}_${choice}"
      { [ ${#own[@]} -gt 0 ] && grep -qE "\\b${private}\\(" "${own[@]}"; } && used=1
      grep -qxF "$class::$private" "$work/qualified" && used=1
    else
      grep -qxF "$class::$name" "$work/qualified" && used=1
      { [ ${#own[@]} -gt 0 ] && grep -qE "(^|[^A-Za-z0-9_:.>])${name}\\(" "${own[@]}"; } && used=1
    fi
    echo "$class::$member	$used	${file#"$src"/}:$line" >> "$work/texts"
  done
done < <(sort "$list" | grep -v '/tests/')
sort -o "$work/texts" "$work/texts"
awk -F '\t' '$2 == 0 { print $1 }' "$work/texts" | sort -u > "$work/unused"
{ [ -f "$listed" ] && sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$listed" || true; } | sort -u > "$work/listed"
while IFS=$'\t' read -r name _ where; do
  grep -qxF -- "$name" "$work/listed" && continue
  echo "check-text-tables: $where: $name is used by no code of the product: use it where its control is, remove it, or list it in scripts/unused-texts.txt"
  status=1
done < <(awk -F '\t' '$2 == 0' "$work/texts")
cut -f1 "$work/texts" | sort -u > "$work/names"
while IFS= read -r name; do
  if ! grep -qxF -- "$name" "$work/names"; then
    echo "check-text-tables: scripts/unused-texts.txt lists $name, which no table has: drop its line"
    status=1
  elif ! grep -qxF -- "$name" "$work/unused"; then
    echo "check-text-tables: scripts/unused-texts.txt lists $name, which the code uses now: drop its line"
    status=1
  fi
done < "$work/listed"

[ "$status" -eq 0 ] || exit 1
echo "check-text-tables: $(grep -vc '/tests/' "$list") tables, $(wc -l < "$work/texts") texts: keys unique in their tables, placeholders as the members hand them, every text used but the $(wc -l < "$work/listed") listed"
