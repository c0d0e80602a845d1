#!/usr/bin/env bash
# Lists the suite's code that no program reaches: every class and every free function of the
# product's libraries of which no program keeps any code. The programs are linked with
# --gc-sections over libraries built with a section for each function (cmake/Purgo.cmake), so a
# program's symbol table holds exactly the functions it can reach from main() and from its static
# initialisers; tests, benchmarks and tools do not count as callers.
#
#   scripts/check-reach.sh <source-dir> <build-dir>
#
# <build-dir>/purgo-reach.txt, written by the configure step, names the programs of the bundle
# ("program <file>") and the product's libraries ("library <target> <folder> <file>").
# A class or function that no program reaches must be listed in scripts/reach-reasons.txt with
# the reason (one a line: its full name, then the reason); a listed name that a program reaches
# now, or that names nothing, is an error too, so that the list stays true.
#
# A class is reached when a program keeps any of its functions (a member, a nested class's
# member), its table of virtual functions or its type description, or a lambda or a static inside
# one of its functions; a free function likewise. Code that the compiler inlined into every caller
# keeps nothing of its own: it is taken as reached when the sources show a reached function that
# calls it (see below).
set -euo pipefail
export LC_ALL=C
src=${1:?source folder}
build=${2:?build folder}
list="$build/purgo-reach.txt"
reasons=${PURGO_REACH_REASONS:-$src/scripts/reach-reasons.txt}
[ -f "$list" ] || { echo "check-reach: $list is missing; configure first" >&2; exit 2; }
[ -f "$reasons" ] || { echo "check-reach: $reasons is missing" >&2; exit 2; }
NM=${NM:-nm}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The names the sources declare as namespaces: a scope that is not one of them is a class.
sources() {
  (cd "$src" && { git ls-files --cached --others --exclude-standard '*.h' '*.hpp' '*.cpp' 2>/dev/null ||
    find . -name '*.h' -o -name '*.hpp' -o -name '*.cpp'; }) | sed 's#^\./##'
}
sources | sed "s#^#$src/#" | xargs -d '\n' grep -hoE '\bnamespace[[:space:]]+[A-Za-z_][A-Za-z0-9_:]*' 2>/dev/null |
  awk '{ n = split($2, a, "::"); for (i = 1; i <= n; i++) if (a[i] != "") print a[i] }' | sort -u > "$work/namespaces"

# The symbols of a file whose names may be the suite's, demangled, one "<key> <type> <name>" a
# line: of a library only its functions (T or t: its own code; W: an inline function's copy), of
# a program every symbol (also the tables of virtual functions, type descriptions and the data of
# functions, such as a static inside one).
symbols() {
  "$NM" -C --defined-only "$2" | awk -v key="$1" -v code="${3:-}" '
    /purgo::/ && (code == "" || $2 ~ /^[TtWi]$/) { t = $2; sub(/^[0-9a-fA-F]* [^ ] /, ""); print key "\t" t "\t" $0 }'
}

missing=0
: > "$work/programs"
: > "$work/libraries"
while read -r kind a b c; do
  case "$kind" in
    program)
      [ -f "$a" ] || { echo "check-reach: program $a is not built" >&2; missing=1; continue; }
      echo "$a" >> "$work/programs"
      symbols "P" "$a" >> "$work/kept" ;;
    library)
      [ -f "$c" ] || { echo "check-reach: library $c is not built" >&2; missing=1; continue; }
      echo "$a $b" >> "$work/libraries"
      symbols "$a" "$c" code >> "$work/defined" ;;
  esac
done < "$list"
[ "$missing" -eq 0 ] || exit 2
[ -s "$work/programs" ] || { echo "check-reach: $list names no program" >&2; exit 2; }

# unit(name): the class or free function a demangled function name belongs to, or "" when it is
# none of the suite's (outside the purgo namespace, or file-local). The name's scope is read up to
# its parameter list, template arguments and a return type left out; the outermost scope that is
# not a namespace is the class; with none, the function itself is the unit. For a class's table
# or type description ("vtable for", "typeinfo for") the name is the class's.
#
# scopes(name): the units whose functions hold something the name mentions (a lambda, a static,
# a local class: "purgo::Foo::bar()::$_0" names Foo). A function inlined into its callers leaves
# no code of its own in a program, but the lambdas and statics inside it stay.
units_awk='
  BEGIN { FS = "\t"; while ((getline line < nsfile) > 0) ns[line] = 1 }
  function outermost(parts, k, last,    out, j) {
    out = parts[1]
    for (j = 2; j <= last; j++) {
      out = out "::" parts[j]
      if (!(parts[j] in ns)) return "class\t" out
    }
    return ""
  }
  function unit(s,    i, n, c, ang, comp, k, parts, type, u) {
    sub(/^(non-virtual thunk to |virtual thunk to |covariant return thunk to |transaction clone for )/, "", s)
    type = sub(/^(vtable|typeinfo) for /, "", s)
    n = length(s); ang = 0; comp = ""; k = 0
    for (i = 1; i <= n; i++) {
      c = substr(s, i, 1)
      if (ang == 0 && substr(s, i, 8) == "operator" && (i == 1 || substr(s, i - 1, 1) ~ /[: ]/)) {
        comp = substr(s, i, 10) == "operator()" ? "operator()" : substr(s, i)
        sub(/\(.*/, "", comp)
        break
      }
      if (ang == 0 && substr(s, i, 21) == "(anonymous namespace)") return ""
      if (c == "<") { ang++; continue }
      if (c == ">") { if (ang > 0) ang--; continue }
      if (ang > 0) continue
      if (c == "(") break
      if (c == " ") { k = 0; comp = ""; continue }  # what came before was the return type
      if (c == ":" && substr(s, i + 1, 1) == ":") { parts[++k] = comp; comp = ""; i++; continue }
      comp = comp c
    }
    parts[++k] = comp
    if (k < 2 || parts[1] != "purgo") return ""
    u = outermost(parts, k, type ? k : k - 1)
    return u != "" ? u : "function\t" join(parts, k)
  }
  function join(parts, k,    out, j) { out = parts[1]; for (j = 2; j <= k; j++) out = out "::" parts[j]; return out }
  function scopes(s,    k, parts, i, n, c, ang, comp, u, out) {
    out = ""
    while (match(s, /(^|[^A-Za-z0-9_:])purgo::/)) {
      s = substr(s, RSTART + RLENGTH - 7)
      n = length(s); k = 0; comp = ""; ang = 0
      for (i = 1; i <= n; i++) {
        c = substr(s, i, 1)
        if (c == "<") { ang++; continue }
        if (c == ">") { if (ang > 0) ang--; continue }
        if (ang > 0) continue
        if (c == ":" && substr(s, i + 1, 1) == ":") { parts[++k] = comp; comp = ""; i++; continue }
        if (c !~ /[A-Za-z0-9_~$]/) break
        comp = comp c
      }
      s = substr(s, i)
      if (c != "(" || comp == "") continue
      parts[++k] = comp
      u = outermost(parts, k, k - 1)
      out = out "\n" (u != "" ? u : "function\t" join(parts, k))
    }
    return out
  }
'

# What the programs reach: the units of the functions and class tables they keep, and those whose
# lambdas or statics they keep.
cut -f2- "$work/kept" | sort -u | awk -v nsfile="$work/namespaces" "$units_awk"'
  { if ($1 ~ /^[TtWi]$/ || $2 ~ /^(vtable|typeinfo) for /) { u = unit($2); if (u != "") print u }
    u = scopes($2); if (u != "") print substr(u, 2) }' | cut -f2 | sort -u > "$work/reached"
# Each unit with the library that defines it: the one with its own code rather than an inline copy.
awk -v nsfile="$work/namespaces" "$units_awk"'
  { u = unit($3); if (u == "") next
    split(u, p, "\t"); strong = $2 != "W"
    if (!(p[2] in lib) || (strong && !had[p[2]])) { lib[p[2]] = $1; kind[p[2]] = p[1]; had[p[2]] = strong } }
  END { for (x in lib) print x "\t" kind[x] "\t" lib[x] "\t" (had[x] ? "own" : "inline") }' "$work/defined" | sort > "$work/units"

# Code that the compiler inlined into its callers leaves none of its own in a program. A unit that
# no program keeps is taken as reached when a function that is reached calls it (a function: its
# name and an opening parenthesis; a class: a constructor, a static member or a local of its
# type), read in the product's sources: for a function with code of its own in its own library's
# files, where alone a call can be inlined; otherwise (a class's inline members, a function with
# only inline copies) anywhere. A function is read
# from a definition that starts a line up to the closing brace that starts one; its unit is
# reached when the programs keep it (a function of the file's own, unnamed namespace: when they
# keep one of its name, or when a function they keep, or another such one, calls it from the same
# file, since it may have been inlined whole). Repeated until nothing changes.
{ grep -o '(anonymous namespace)::[A-Za-z_][A-Za-z0-9_]*' "$work/kept" || true; } | cut -d: -f3 | sort -u > "$work/kept-local"
# The functions the programs keep, as a definition in a source names them: "Class::function",
# or the function alone when no class holds it.
awk -F '\t' -v nsfile="$work/namespaces" '
  BEGIN { while ((getline line < nsfile) > 0) ns[line] = 1 }
  $2 ~ /^[TtW]$/ {
    s = $3; gsub(/\(anonymous namespace\)::/, "", s)
    out = ""; ang = 0
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == "<") { ang++; continue }
      if (c == ">") { if (ang > 0) ang--; continue }
      if (ang > 0) continue
      if (c == "(") break
      out = out c
    }
    sub(/.* /, "", out)
    n = split(out, p, "::")
    if (n >= 2 && !(p[n - 1] in ns)) print p[n - 1] "::" p[n]; else print p[n]
  }' "$work/kept" | sort -u > "$work/kept-functions"
sources | grep -Ev '(^|/)(tests|fuzz|testdata|bench|tools|build[^/]*)/' > "$work/product-sources"
join -t $'\t' -v 1 "$work/units" "$work/reached" > "$work/unreached"
awk -v nsfile="$work/namespaces" -v src="$src/" \
    -v libs="$work/libraries" -v units="$work/units" -v reached="$work/reached" -v local="$work/kept-local" \
    -v unreached="$work/unreached" -v files="$work/product-sources" -v keptFunctions="$work/kept-functions" '
  function simple(name,    n, p) { n = split(name, p, "::"); return p[n] }
  function libraryOf(path,    best, d) { best = ""; for (d in folderLib) if (index(path, d "/") == 1 && length(d) > length(best)) best = d; return best }
  # The key "<folder> <class or function>" of the unit an enclosing definition belongs to.
  function keyOf(folder, def,    n, p, j) {
    gsub(/<[^>]*>/, "", def); n = split(def, p, "::")
    for (j = 1; j < n; j++) if (p[j] != "" && !(p[j] in ns)) return folder " " p[j]
    return folder " " p[n]
  }
  # The name a line starting a definition defines (what stands before its parameter list), or "".
  function definitionName(line,    c, head, before, k, t) {
    c = substr(line, 1, 1)
    if (c !~ /[A-Za-z_~]/ || line !~ /\(/ || line ~ /^(namespace|class|struct|union|enum|using|template|typedef|static_assert|Q_[A-Z_]*|extern|return|if|for|while|switch|case|default|public|private|protected|friend)([^A-Za-z0-9_]|$)/) return ""
    head = line; sub(/\/\/.*/, "", head); sub(/[ \t]+$/, "", head)
    before = head; sub(/\(.*/, "", before)
    if (head ~ /;$/ || before ~ / = /) return ""
    k = split(before, t, /[ \t*&]+/)
    return t[k]
  }
  function uses(kind, w, line,    e) {
    e = "(^|[^A-Za-z0-9_])" w
    # A call, or the function handed on by name (an argument, a pointer taken); not a member call.
    if (kind == "function") return line ~ ("(^|[^A-Za-z0-9_.>])" w "[ \t]*[(,);]")
    return line ~ (e "[ \t]*[({]") || line ~ ("new[ \t]+" w "([^A-Za-z0-9_]|$)") || line ~ ("<(const[ \t]+)?" w ">[ \t]*\\(") ||
      line ~ (e "::[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(") || line ~ ("(^|[^A-Za-z0-9_:<])" w "[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[;({=]")
  }
  BEGIN {
    FS = "\t"
    while ((getline line < nsfile) > 0) ns[line] = 1
    while ((getline line < libs) > 0) { split(line, f, " "); folderLib[f[2]] = f[1]; libFolder[f[1]] = f[2] }
    while ((getline line < units) > 0) { split(line, f, "\t"); unitLib[f[1]] = f[3] }
    while ((getline line < reached) > 0) if (line in unitLib) done[libFolder[unitLib[line]] " " simple(line)] = 1
    while ((getline line < local) > 0) localDone[line] = 1
    while ((getline line < keptFunctions) > 0) keptFunction[line] = 1
    while ((getline line < unreached) > 0) {
      split(line, f, "\t"); w = simple(f[1]); n = ++count[w]
      cand[w, n] = f[1]; candKind[f[1]] = f[2]; candFolder[f[1]] = libFolder[f[3]]; candOwn[f[1]] = f[4] == "own"
    }
    # Each line of a definition that names a candidate: its folder, the definition, the name, the
    # line. Likewise each line that names a free function the same file defines (one of its own,
    # unnamed namespace, say, which the compiler may have inlined as a whole): its callees count
    # once a reached definition calls it.
    r = 0; lr = 0
    while ((getline path < files) > 0) {
      folder = libraryOf(path); nl = 0
      while ((getline line < (src path)) > 0) text[++nl] = line
      close(src path)
      delete fileDefs
      for (x = 1; x <= nl; x++) {
        d = definitionName(text[x])
        if (d != "" && d !~ /::/) fileDefs[d] = 1
      }
      def = ""
      for (x = 1; x <= nl; x++) {
        line = text[x]
        c = substr(line, 1, 1)
        if (c == "}") { def = ""; continue }
        d = definitionName(line)
        if (d != "") {
          def = d
          line = substr(line, index(line, "("))  # the rest of the line belongs to the definition
        }
        if (def == "") continue
        m = split(line, words, /[^A-Za-z0-9_]+/)
        delete seen
        for (j = 1; j <= m; j++) {
          w = words[j]
          if (w in seen) continue
          seen[w] = 1
          if (w in count) { r++; recFolder[r] = folder; recDef[r] = def; recWord[r] = w; recLine[r] = line }
          if ((w in fileDefs) && w != def) { lr++; lrFolder[lr] = folder; lrDef[lr] = def; lrWord[lr] = w; lrLine[lr] = line }
        }
      }
    }
    do {
      changed = 0
      # A function that its own file defines counts when a function that a program keeps calls it
      # (that function itself, not only another of its class), or another such one that counts.
      for (i = 1; i <= lr; i++) {
        target = lrFolder[i] " " lrWord[i]
        if (target in localCalled) continue
        caller = lrDef[i]; gsub(/<[^>]*>/, "", caller)
        n = split(caller, cp, "::")
        if (!((n >= 2 ? cp[n - 1] "::" cp[n] : cp[n]) in keptFunction) && !((lrFolder[i] " " caller) in localCalled)) continue
        if (!uses("function", lrWord[i], lrLine[i])) continue
        localCalled[target] = 1; done[target] = 1; changed = 1
      }
      for (i = 1; i <= r; i++) {
        w = recWord[i]
        for (n = 1; n <= count[w]; n++) {
          u = cand[w, n]
          if (u in resolved) continue
          if (candOwn[u] && candKind[u] == "function" && recFolder[i] != candFolder[u]) continue
          key = keyOf(recFolder[i], recDef[i])
          if (key == recFolder[i] " " w) continue
          split(key, kp, " ")
          if (!(key in done) && !(kp[2] in localDone)) continue
          if (!uses(candKind[u], w, recLine[i])) continue
          resolved[u] = 1; done[candFolder[u] " " w] = 1; changed = 1
        }
      }
    } while (changed)
    for (u in resolved) print u
  }' | sort > "$work/inlined"
sort -u "$work/reached" "$work/inlined" -o "$work/reached"

# The reasons file: "<name> <reason>", # comments and blank lines ignored.
awk '!/^[[:space:]]*(#|$)/ { name = $1; $1 = ""; sub(/^ +/, ""); print name "\t" $0 }' "$reasons" | sort > "$work/listed"

fail=0
say() { echo "check-reach: $*"; fail=1; }
declare -A folder
while read -r target dir; do folder[$target]=$dir; done < "$work/libraries"

unexplained=0
while IFS=$'\t' read -r name kind target _; do
  unexplained=$((unexplained + 1))
  say "$kind $name (library $target, ${folder[$target]}) is reached by no program: call it where its caller is, remove it, or give the reason in scripts/reach-reasons.txt"
done < <(join -t $'\t' -v 1 "$work/units" "$work/reached" | join -t $'\t' -v 1 - "$work/listed")

while IFS=$'\t' read -r name reason; do
  [ -n "$reason" ] || say "scripts/reach-reasons.txt lists $name without a reason"
done < "$work/listed"
while IFS=$'\t' read -r name _; do
  say "scripts/reach-reasons.txt lists $name, which a program reaches now: drop its line"
done < <(join -t $'\t' "$work/listed" "$work/reached")
while IFS=$'\t' read -r name _; do
  say "scripts/reach-reasons.txt lists $name, which no library of the suite defines: drop or correct its line"
done < <(cut -f1 "$work/units" | join -t $'\t' -v 1 "$work/listed" -)

if [ "$fail" -ne 0 ]; then
  [ "$unexplained" -eq 0 ] || echo "check-reach: $unexplained class(es) and function(s) reached by no program and not listed"
  exit 1
fi
listed=$(wc -l < "$work/listed")
echo "check-reach: $(wc -l < "$work/programs") programs reach every class and function of the suite but the $listed listed with their reasons"
