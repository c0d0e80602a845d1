#!/usr/bin/env bash
# The table of hooks: every static setter of a library class that takes a function (a
# std::function, or a name the headers define as one), where it is declared, which files set it
# and which file keeps and calls it. A hook crosses from a library to whoever sets it, which no
# "go to definition" follows; docs/hooks.md is the map, and this script keeps it true.
#
#   scripts/check-hooks.sh <source-dir>            fails when docs/hooks.md is not the code's table,
#                                                  or when a hook is set by nobody
#   scripts/check-hooks.sh --write <source-dir>    writes docs/hooks.md from the code
#
# The table is read off the code each time (headers of engine/, screens/, toolkit/, foundation/
# and platform/ outside tests; the calls in every source file), never off the table itself.
# Setters whose names end in "ForTesting" are the tests' own and left out. A hook that only tests
# or benchmarks set is a seam: the programs keep its default, and the table says so. A hook that
# nothing sets, not even a test, is dead and fails the check.
set -euo pipefail
export LC_ALL=C
write=0
if [ "${1:-}" = --write ]; then
  write=1
  shift
fi
src=$(cd "${1:?source folder}" && pwd)
table=${PURGO_HOOKS_DOC:-$src/docs/hooks.md}
cd "$src"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

libraries=()
for d in engine screens toolkit foundation platform; do [ -d "$d" ] && libraries+=("$d"); done
[ ${#libraries[@]} -gt 0 ] || { echo "check-hooks: no library folder under $src" >&2; exit 2; }
find "${libraries[@]}" -name '*.h' -not -path '*/tests/*' | sort > "$work/headers"
# Every source file outside build folders, with where it stands: a test, a benchmark or the product.
find . \( -name 'build' -o -name 'build-*' -o -name .git -o -name demo-root \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort > "$work/sources"

# The names the headers give to function types.
xargs grep -hoE 'using [A-Za-z_][A-Za-z0-9_]* = std::function<' < "$work/headers" | awk '{print $2}' | sort -u > "$work/aliases"
aliases=$(paste -sd'|' "$work/aliases")
[ -n "$aliases" ] || aliases='std::function'

# Class::setter <tab> header, for every hook.
xargs awk -v aliases="$aliases" '
  # The class a line stands in: each class or struct is pushed at its opening brace and popped at
  # its closing one, so that a nested class ends where it ends.
  FNR == 1 { depth = 0; top = 0; pending = "" }
  {
    code = $0
    sub(/\/\/.*/, "", code)
    gsub(/"([^"\\]|\\.)*"/, "\"\"", code)
    gsub(/'"'"'([^'"'"'\\]|\\.)*'"'"'/, "0", code)
    if (code ~ /^[[:space:]]*(template[[:space:]]*<[^>]*>[[:space:]]*)?(class|struct)[[:space:]]+[A-Za-z_]/ && code !~ /enum/ && code !~ /;[[:space:]]*$/) {
      n = split(code, w, /[^A-Za-z0-9_]+/)
      for (i = 1; i <= n; i++) if (w[i] == "class" || w[i] == "struct") { pending = w[i + 1]; break }
    }
    if (match(code, /^[[:space:]]*static void (set|register|install)[A-Za-z0-9_]*\((const )?(std::function<|[A-Za-z_][A-Za-z0-9_]*)/)) {
      line = substr(code, RSTART, RLENGTH)
      name = line; sub(/^[[:space:]]*static void /, "", name); sub(/\(.*/, "", name)
      arg = line; sub(/^[^(]*\((const )?/, "", arg)
      if (name !~ /ForTesting$/ && top > 0 && (arg == "std::function<" || arg ~ ("^(" aliases ")$")))
        print cls[top] "::" name "\t" FILENAME
    }
    for (i = 1; i <= length(code); i++) {
      ch = substr(code, i, 1)
      if (ch == "{") {
        depth++
        if (pending != "") { top++; cls[top] = pending; at[top] = depth; pending = "" }
      } else if (ch == "}") {
        if (top > 0 && at[top] == depth) top--
        depth--
      } else if (ch == ";" && pending != "" ) {
        pending = ""
      }
    }
  }' < "$work/headers" | sort -u > "$work/hooks"

# Every file that names a hook's setter, read once for all hooks: "<file>\t<Class::setter>".
cut -f1 "$work/hooks" | sed 's/.*::/::/; s/$/(/' | sort -u > "$work/setters"
{ xargs grep -oHF -f "$work/setters" < "$work/sources" 2>/dev/null || true; } |
  sed -E 's/^([^:]+):::(.*)\($/\1\t\2/' | sort -u > "$work/mentions"

dead=0
{
  cat <<'EOF'
# Hooks

Each row is a static setter through which a library takes a function from outside: the library
keeps it and calls it (**kept in**), and the programs' start-up wiring, or a library's installer
that the wiring calls, sets it once (**set in**). A hook that only tests set is a seam: the
programs run with its default. The table is written by `scripts/check-hooks.sh --write` and
checked by `scripts/check-hooks.sh` (the test `DocsCheck.TheHooksTableIsTheCodes`), which read it
off the code: a hook added without its row, a row whose hook is gone, and a hook nothing sets
fail.

| hook | declared in | set in | kept in |
|---|---|---|---|
EOF
  while IFS=$'\t' read -r hook header; do
    setter=${hook#*::}
    : > "$work/kept"
    : > "$work/set"
    : > "$work/tests"
    while IFS= read -r file; do
      [ "$file" = "$header" ] && continue
      grep -qF -- "$hook(" "$file" || continue
      if grep -qE "^[^/]*void [A-Za-z_:]*\b${hook}\(" "$file"; then
        echo "$file" >> "$work/kept"
      elif [[ "$file" == */tests/* || "$file" == bench/* || "$file" == tests/* || "$file" == fuzz/* ]]; then
        echo "$file" >> "$work/tests"
      else
        echo "$file" >> "$work/set"
      fi
    done < <(awk -F '\t' -v setter="$setter" '$2 == setter { print $1 }' "$work/mentions")
    kept=$(sort -u "$work/kept" | sed 's/.*/`&`/' | paste -sd' ' | sed 's/ /, /g')
    set=$(sort -u "$work/set" | sed 's/.*/`&`/' | paste -sd' ' | sed 's/ /, /g')
    if [ -z "$set" ]; then
      if [ -s "$work/tests" ]; then
        set="tests only (a seam)"
      else
        set="nobody"
        echo "check-hooks: \`$hook\` ($header) is set by nobody" >&2
        echo "$hook" >> "$work/dead"
      fi
    fi
    printf '| `%s` | `%s` | %s | %s |\n' "$hook" "$header" "$set" "${kept:-—}"
  done < "$work/hooks"
} > "$work/table"
[ ! -f "$work/dead" ] || dead=1

if [ "$write" = 1 ]; then
  cp "$work/table" "$table"
  echo "check-hooks: wrote $table ($(wc -l < "$work/hooks") hooks)"
  exit "$dead"
fi

status=$dead
if [ ! -f "$table" ]; then
  echo "check-hooks: $table is missing (scripts/check-hooks.sh --write writes it)"
  exit 1
fi
if ! diff -u "$table" "$work/table" > "$work/diff"; then
  echo "check-hooks: $table is not the code's table of hooks (- the table, + the code):"
  grep -E '^[-+]\|' "$work/diff" | sed 's/^/  /'
  echo "check-hooks: scripts/check-hooks.sh --write $src brings it up to date"
  status=1
fi
[ "$status" -ne 0 ] || echo "check-hooks: every hook is in the table with the files that set and keep it"
exit "$status"
