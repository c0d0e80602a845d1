#!/usr/bin/env bash
# Checks that the orders docs/architecture.md gives are the build's: in every table whose heading
# names a column "lowest first", each row lists folders of which none links a folder listed after
# it, directly or through other libraries, and every name stands for a folder that has a library.
# A name is a folder's path, or its path below a floor ("kb" is engine/kb and the folders under
# it); a name with "*" stands for every folder it matches, as one step of the order.
#
#   scripts/check-docs.sh <source-dir> <build-dir>           checks the docs (and, through
#                                                            check-names.sh, the glossary's names)
#   scripts/check-docs.sh --order <source-dir> <build-dir>   prints every library's folder lowest
#                                                            first: floors bottom up, each folder
#                                                            after every folder it links
#
# The libraries and their links come from <build-dir>/purgo-libraries.txt (see check-layers.sh),
# the floors from cmake/floors.txt.
set -euo pipefail
export LC_ALL=C
mode=check
if [ "${1:-}" = "--order" ]; then
  mode=order
  shift
fi
src=${1:?source folder}
build=${2:?build folder}
libs="$build/purgo-libraries.txt"
floors="$src/cmake/floors.txt"
doc=${PURGO_ARCHITECTURE_DOC:-$src/docs/architecture.md}
[ -f "$libs" ] || { echo "check-docs: $libs is missing; configure first" >&2; exit 2; }
[ -f "$floors" ] || { echo "check-docs: $floors is missing" >&2; exit 2; }
[ -f "$doc" ] || { echo "check-docs: $doc is missing" >&2; exit 2; }

# The folders' links (one "folder folder-it-links" a line), and every library's folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk '{ dir[$1] = $2; line[NR] = $0 }
  END {
    for (n = 1; n <= NR; n++) {
      k = split(line[n], f, /[ \t;]+/)
      print "folder", f[2]
      for (i = 3; i <= k; i++) if ((f[i] in dir) && dir[f[i]] != f[2]) print "link", f[2], dir[f[i]]
    }
  }' "$libs" | sort -u > "$work/graph"

if [ "$mode" = order ]; then
  grep -v '^[[:space:]]*#' "$floors" | awk 'NF { print $1 }' > "$work/floors"
  awk 'FILENAME == ARGV[1] { rank[$1] = ++n; next }
    $1 == "folder" { top = $2; sub(/\/.*/, "", top); folders[$2] = (top in rank) ? rank[top] : n + 1 }
    $1 == "link" { out[$2] = out[$2] " " $3 }
    function visit(v,    k, m, e) {
      if (v in done) return
      done[v] = 1
      m = split(out[v], e, " ")
      for (k = 1; k <= m; k++) if (folders[e[k]] <= folders[v]) visit(e[k])
      print v
    }
    END {
      # Floors bottom up; inside a floor, folders by name, each after what it links there.
      for (f = 1; f <= n + 1; f++) {
        c = 0
        for (v in folders) if (folders[v] == f) names[++c] = v
        for (i = 2; i <= c; i++) { x = names[i]; for (j = i - 1; j >= 1 && names[j] > x; j--) names[j + 1] = names[j]; names[j + 1] = x }
        for (i = 1; i <= c; i++) visit(names[i])
      }
    }' "$work/floors" "$work/graph"
  exit 0
fi

# The rows to check: "<line> <name> <name> ..." for each row of a "lowest first" column.
awk -F'|' '
  /^\|/ {
    if (!intable) { intable = 1; col = 0; for (i = 2; i < NF; i++) if ($i ~ /lowest first/) col = i; next }
    if (col == 0 || $col ~ /^[ -:]+$/) next
    cell = $col; names = ""
    while (match(cell, /`[^`]+`/)) { names = names " " substr(cell, RSTART + 1, RLENGTH - 2); cell = substr(cell, RSTART + RLENGTH) }
    if (names != "") print NR names
    next
  }
  { intable = 0 }' "$doc" > "$work/rows"

grep -v '^[[:space:]]*#' "$floors" | awk 'NF { print $1 }' > "$work/floors"
awk -v doc="${doc#"$src"/}" '
  FILENAME == ARGV[1] { floor[++nf] = $1; next }
  FILENAME == ARGV[2] {
    if ($1 == "folder") folders[$2] = 1
    else out[$2] = out[$2] " " $3
    next
  }
  # The folders a name stands for, as "folder folder ..." (empty when none).
  function resolve(name,    pat, f, v, got, p) {
    for (f = 0; f <= nf; f++) {
      p = (f == 0) ? name : floor[f] "/" name
      pat = p; gsub(/[.+?()^$]/, "\\\\&", pat); gsub(/\*/, "[^/]*", pat)
      got = ""
      for (v in folders) if (v ~ ("^" pat "(/|$)")) got = got " " v
      if (got != "") return got
    }
    return ""
  }
  function reaches(a, b,    k, m, e, seen, stack, top, w) {
    delete seen; top = 0; stack[++top] = a
    while (top > 0) {
      w = stack[top--]
      m = split(out[w], e, " ")
      for (k = 1; k <= m; k++) {
        if (e[k] == b) return 1
        if (!(e[k] in seen)) { seen[e[k]] = 1; stack[++top] = e[k] }
      }
    }
    return 0
  }
  {
    line = $1; n = NF - 1
    for (i = 1; i <= n; i++) {
      name[i] = $(i + 1); group[i] = resolve(name[i])
      if (group[i] == "") { print "check-docs: " doc ":" line ": `" name[i] "` names no folder with a library"; bad = 1 }
    }
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) {
      ca = split(group[i], a, " "); cb = split(group[j], b, " ")
      for (x = 1; x <= ca; x++) for (y = 1; y <= cb; y++) if (reaches(a[x], b[y])) {
        print "check-docs: " doc ":" line ": `" name[i] "` stands before `" name[j] "`, but " a[x] " links " b[y] " (directly or through others)"
        bad = 1
      }
    }
  }
  END { exit bad }' "$work/floors" "$work/graph" "$work/rows" || {
  echo "check-docs: the docs' orders are not the build's (scripts/check-docs.sh --order $src $build prints it)"
  exit 1
}
echo "check-docs: every order the docs give is the libraries' links' order"
# The names the glossary gives and the screens the architecture lists (where the tree has a glossary).
if [ -f "$src/docs/glossary.md" ]; then
  "$(dirname "$0")/check-names.sh" "$src"
fi
