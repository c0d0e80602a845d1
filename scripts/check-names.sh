#!/usr/bin/env bash
# Checks that the names the docs give are the tree's:
# - every name docs/glossary.md gives in backticks (a class, a function, a test, a file or a folder)
#   exists in the code, unless its table of old spellings lists it; an old spelling itself no
#   longer stands anywhere in the code;
# - every folder of screens/ is named in docs/architecture.md (by its name or a `prefix*` pattern).
#
#   scripts/check-names.sh <source-dir>
set -euo pipefail
export LC_ALL=C
src=${1:?source folder}
glossary=${PURGO_GLOSSARY_DOC:-$src/docs/glossary.md}
architecture=${PURGO_ARCHITECTURE_DOC:-$src/docs/architecture.md}
[ -f "$glossary" ] || { echo "check-names: $glossary is missing" >&2; exit 2; }
[ -f "$architecture" ] || { echo "check-names: $architecture is missing" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every word of the code (sources, headers, build files, scripts), once.
find "$src" \( -name build -o -name 'build-*' -o -name .git -o -name docs -o -name demo-root -o -name Testing -o -name corpus \) -prune -o \
  -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.tsv' -o -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' -o -name '*.txt' \) -print0 |
  xargs -0 grep -hoE '[A-Za-z_][A-Za-z0-9_]*' | sort -u > "$work/words"

bad=0
# The old spellings: the first column of the rows under the heading "Old spellings".
awk '/^## /{ inold = ($0 ~ /Old spellings/) } inold && /^\|/ && !/^\|[ -:|]+$/ {
    split($0, c, "|"); cell = c[2]
    while (match(cell, /`[^`]+`/)) { print substr(cell, RSTART + 1, RLENGTH - 2); cell = substr(cell, RSTART + RLENGTH) }
  }' "$glossary" | sort -u > "$work/old"
while IFS= read -r old; do
  [ -n "$old" ] || continue
  if grep -qxF -- "$old" "$work/words"; then
    echo "check-names: $glossary lists \`$old\` as an old spelling, but the code still has it"
    bad=1
  fi
done < "$work/old"

# Every other backticked name of the glossary.
grep -oE '`[^`]+`' "$glossary" | tr -d '`' | sort -u | while IFS= read -r name; do
  grep -qxF -- "$name" "$work/old" && continue
  case "$name" in
    *…*|*' '*|.*|-*|'') continue ;;   # prefixes, endings, phrases, file suffixes
  esac
  if [[ "$name" == */* ]]; then
    [ -e "$src/${name%/}" ] || { echo "check-names: $glossary names \`$name\`, which is no file or folder of the tree"; echo bad >> "$work/bad"; }
    continue
  fi
  # A call or a type's argument names the thing before it: `A::b()`, `PreferenceItem<T>`, `x->y()`.
  stem=${name%%[(<-]*}
  IFS=':.' read -r -a parts <<<"${stem//::/:}"
  for part in "${parts[@]}"; do
    [ -n "$part" ] || continue
    grep -qxF -- "$part" "$work/words" || { echo "check-names: $glossary names \`$name\`, but the code has no \`$part\` (an old spelling goes in its table)"; echo bad >> "$work/bad"; }
  done
done
[ ! -f "$work/bad" ] || bad=1

# Every folder of screens/ named in the architecture's text.
grep -oE '`[^`]+`' "$architecture" | tr -d '`' | sed 's#^screens/##' | sort -u > "$work/named"
for dir in "$src"/screens/*/; do
  folder=$(basename "$dir")
  found=0
  while IFS= read -r name; do
    if [ "$name" = "$folder" ] || { [[ "$name" == *'*' ]] && [[ "$folder" == ${name%\*}* ]]; }; then found=1; break; fi
  done < "$work/named"
  [ "$found" = 1 ] || { echo "check-names: screens/$folder is named nowhere in $architecture"; bad=1; }
done

if [ "$bad" != 0 ]; then
  echo "check-names: the docs name what the tree does not have"
  exit 1
fi
echo "check-names: every name the glossary gives is the code's, and every screen folder is in the architecture"
