#!/usr/bin/env bash
# Lists the suite's code that no program calls: every member function of the classes of the
# product's libraries and every free function of theirs that no program of the bundle keeps.
#
#   scripts/check-reach.sh <source-dir> <reach-build-dir>
#
# The reach build (scripts/reach-build.sh) compiles the libraries and the programs without
# optimisation and without inlining, a section for each function, and links the programs with
# --gc-sections: a program's symbol table holds exactly the functions that the code reachable from
# main() and from its static initialisers calls or takes the address of, inline ones too, and
# nothing that the compiler dropped as dead (a call after a return, a branch of an
# `if constexpr` not taken). That linker evidence is all the check reads; tests, benchmarks and
# tools do not count as callers.
#
# <reach-build-dir>/purgo-reach.txt, written by the configure step, names the programs of the
# bundle ("program <file>") and the product's libraries ("library <target> <folder> <file>").
#
# Each function symbol, demangled, counts for the function that its own name names, template
# arguments left out: "purgo::Box<int>::size()" for purgo::Box::size; a lambda, a static or a
# local class inside a function for that function; a class named only in a template argument
# ("QPointer<purgo::Foo>::~QPointer()") for nothing of ours. A member counts for the class that
# encloses it: the outermost scope of its name that is not a namespace.
#
# A member or function that no program keeps must be listed in scripts/reach-reasons.txt with the
# reason (one a line: its full name, then the reason), or its class must be. A listed member that
# a program keeps now, a listed class of which a program keeps a member (its destructors aside: a
# holder destroys what it may hold), and a listed name that names no member, function or class of
# the libraries are errors too, so that the list stays true.
set -euo pipefail
export LC_ALL=C
src=${1:?source folder}
build=${2:?reach build folder}
list="$build/purgo-reach.txt"
reasons=${PURGO_REACH_REASONS:-$src/scripts/reach-reasons.txt}
# The texts of the text tables that no control shows have their list and its check of their own
# (scripts/check-text-tables.sh): a member listed there needs no line here.
texts=${PURGO_REACH_TEXTS:-$src/scripts/unused-texts.txt}
[ -f "$list" ] || { echo "check-reach: $list is missing; build it with scripts/reach-build.sh" >&2; exit 2; }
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

# "<key> <type> <demangled name>" for each defined symbol that may be the suite's.
symbols() {
  "$NM" -C --defined-only "$2" | awk -v key="$1" '
    /purgo::/ { t = $2; sub(/^[0-9a-fA-F]* [^ ] /, ""); print key "\t" t "\t" $0 }'
}

missing=0
: > "$work/programs"
: > "$work/libraries"
: > "$work/kept"
: > "$work/defined"
while read -r kind a b c; do
  case "$kind" in
    program)
      [ -f "$a" ] || { echo "check-reach: program $a is not built" >&2; missing=1; continue; }
      echo "$a" >> "$work/programs"
      symbols "P" "$a" >> "$work/kept" ;;
    library)
      [ -f "$c" ] || { echo "check-reach: library $c is not built" >&2; missing=1; continue; }
      echo "$a $b" >> "$work/libraries"
      symbols "$a" "$c" >> "$work/defined" ;;
  esac
done < "$list"
[ "$missing" -eq 0 ] || exit 2
[ -s "$work/programs" ] || { echo "check-reach: $list names no program" >&2; exit 2; }

# parse(name) reads a demangled name: the function it counts for, as "<key>\t<class>", or "" when
# it counts for nothing of the suite's (outside the purgo namespace, file-local, or data that no
# function holds). The key is the function's full name without template arguments or parameters;
# the class is the outermost scope of it that is not a namespace ("" for a free function). A local
# entity ("purgo::Foo::bar(int)::$_0::operator()() const", "guard variable for
# purgo::f()::calls") counts for the function whose body holds it. A return type in front
# ("QString purgo::f<int>()") is left out. A class's table of virtual functions or type
# description gives "<class>\t<class>" with P_table set.
parse_awk='
  BEGIN { while ((getline line < nsfile) > 0) ns[line] = 1 }
  # The index just past the bracket that closes the one at i (<>, (), {}, [] nested).
  function closing(s, i,    n, d, c) {
    n = length(s); d = 0
    for (; i <= n; i++) {
      c = substr(s, i, 1)
      if (c == "<" || c == "(" || c == "{" || c == "[") d++
      else if (c == ">" || c == ")" || c == "}" || c == "]") { d--; if (d == 0) return i + 1 }
    }
    return n + 1
  }
  function parse(s,    i, j, n, c, comp, k, parts, isFunction, cls, key, q) {
    P_table = 0
    sub(/^(non-virtual thunk to |virtual thunk to |covariant return thunk to |transaction clone for )/, "", s)
    if (sub(/^(vtable for |typeinfo for |typeinfo name for |VTT for |construction vtable for )/, "", s)) P_table = 1
    sub(/^guard variable for /, "", s)
    n = length(s); k = 0; comp = ""; isFunction = 0
    for (i = 1; i <= n; i++) {
      c = substr(s, i, 1)
      if (substr(s, i, 21) == "(anonymous namespace)") return ""
      if (substr(s, i, 8) == "operator" && comp == "" && substr(s, i + 8, 1) !~ /[A-Za-z0-9_]/) {
        if (substr(s, i, 10) == "operator()") { comp = "operator()"; i += 9; continue }
        # operator==, operator<<, operator new[], operator QString: up to its parameter list.
        j = i + 8
        while (j <= n && substr(s, j, 1) != "(") j++
        comp = substr(s, i, j - i); sub(/ +$/, "", comp); i = j - 1
        # The arguments of an operator template ("operator==<QObject>") are no part of its name.
        if (comp ~ /^operator[^<]+<.*>$/) sub(/<.*>$/, "", comp)
        continue
      }
      if (c == "<") { i = closing(s, i) - 1; continue }
      if (c == "{") { j = closing(s, i); comp = comp substr(s, i, j - i); i = j - 1; continue }
      if (c == "[") { i = closing(s, i) - 1; continue }
      if (c == "(") {
        # The parameter list of a function: the name ends here, or a local entity follows.
        parts[++k] = comp; comp = ""; isFunction = 1
        break
      }
      if (c == " ") { k = 0; comp = ""; continue }
      if (c == ":" && substr(s, i + 1, 1) == ":") { parts[++k] = comp; comp = ""; i++; continue }
      comp = comp c
    }
    if (!isFunction) parts[++k] = comp
    if (k < 2 || parts[1] != "purgo") return ""
    cls = ""; key = parts[1]
    for (q = 2; q <= k; q++) {
      if (cls == "" && !(parts[q] in ns) && (q < k || P_table)) cls = key "::" parts[q]
      key = key "::" parts[q]
    }
    if (P_table) return cls == "" ? "" : cls "\t" cls
    if (!isFunction && cls == "") return ""
    return key "\t" cls
  }
'

# What the programs keep: the functions their symbols count for.
cut -f2- "$work/kept" | sort -u | awk -F '\t' -v nsfile="$work/namespaces" "$parse_awk"'
  { u = parse($2); if (u != "" && !P_table) print u }' | cut -f1 | sort -u > "$work/reached"

# The members and functions of the libraries: each with its class and the library that defines
# it (the one with its own code rather than an inline copy). The code moc writes for a class
# (its meta-object's functions) is no member of the class's own; a signal, which moc defines too,
# is one.
awk -F '\t' -v nsfile="$work/namespaces" "$parse_awk"'
  $2 ~ /^[TW]$/ {
    u = parse($3); if (u == "" || P_table) next
    split(u, p, "\t")
    if (p[1] ~ /::(qt_static_metacall|qt_metacall|qt_metacast|metaObject|qt_check_for_QGADGET_macro)$/) next
    strong = $2 == "T"
    if (!(p[1] in lib) || (strong && !had[p[1]])) { lib[p[1]] = $1; cls[p[1]] = p[2]; had[p[1]] = strong }
  }
  END { for (x in lib) print x "\t" cls[x] "\t" lib[x] }' "$work/defined" | sort > "$work/units"

# The reasons file: "<name> <reason>", # comments and blank lines ignored.
awk '!/^[[:space:]]*(#|$)/ { name = $1; $1 = ""; sub(/^ +/, ""); print name "\t" $0 }' "$reasons" | sort > "$work/listed"

if [ -f "$texts" ]; then
  awk '!/^[[:space:]]*(#|$)/ { print "purgo::" $1 }' "$texts" | sort -u > "$work/texts"
else
  : > "$work/texts"
fi

awk -F '\t' -v units="$work/units" -v reached="$work/reached" -v listed="$work/listed" -v libs="$work/libraries" \
    -v texts="$work/texts" '
  function simple(name,    n, p) { n = split(name, p, "::"); return p[n] }
  function isDestructor(key, cls) { return cls != "" && simple(key) ~ /^~/ }
  BEGIN {
    while ((getline line < libs) > 0) { split(line, f, " "); folder[f[1]] = f[2] }
    while ((getline line < reached) > 0) kept[line] = 1
    nu = 0
    while ((getline line < units) > 0) {
      split(line, f, "\t"); nu++; key[nu] = f[1]; cls[nu] = f[2]; lib[nu] = f[3]
      isClass[f[2]] = 1
      if (!(f[1] in kept)) { members[f[2]]++; if (f[2] != "") unreachedOf[f[2]]++ }
      if (f[2] != "") { total[f[2]]++; if (!isDestructor(f[1], f[2]) && (f[1] in kept)) live[f[2]]++ }
      isUnit[f[1]] = 1
    }
    while ((getline line < texts) > 0) unusedText[line] = 1
    fail = 0; nl = 0; no = 0
    while ((getline line < listed) > 0) {
      split(line, f, "\t"); nl++
      if (f[1] in reason) { print "check-reach: scripts/reach-reasons.txt lists " f[1] " twice: keep one line"; fail = 1 }
      else order[++no] = f[1]
      if (f[2] == "") blank[f[1]] = 1
      reason[f[1]] = f[2]
    }
    unlisted = 0; reachedCount = 0; listedUnits = 0
    for (i = 1; i <= nu; i++) {
      if (key[i] in kept) { reachedCount++; continue }
      # Listed itself, or a class that encloses it (the outermost or a nested one).
      covered = ""
      name = key[i]
      while (name != "") {
        if (name in reason) { covered = name; break }
        if (name == cls[i] || !sub(/::[^:]*$/, "", name)) break
      }
      if (covered != "") { listedUnits++; used[covered] = 1; continue }
      if (key[i] in unusedText) { listedUnits++; textUnits++; continue }
      if (cls[i] != "" && !(cls[i] in live) && !(cls[i] in reportedClass)) {
        reportedClass[cls[i]] = 1; unlisted += unreachedOf[cls[i]]
        print "check-reach: class " cls[i] " (library " lib[i] ", " folder[lib[i]] ") is called by no program, none of its " total[cls[i]] " member(s): call it where a program needs it, remove it, or add the line \"" cls[i] "  <why no program calls it>\" under \"# " folder[lib[i]] " (" lib[i] ")\" in scripts/reach-reasons.txt"
        fail = 1
        continue
      }
      if (cls[i] != "" && !(cls[i] in live)) continue
      unlisted++
      print "check-reach: " (cls[i] != "" ? "member " : "function ") key[i] " (library " lib[i] ", " folder[lib[i]] ") is called by no program: call it where a program needs it, remove it, or add the line \"" key[i] "  <why no program calls it>\" under \"# " folder[lib[i]] " (" lib[i] ")\" in scripts/reach-reasons.txt"
      fail = 1
    }
    for (j = 1; j <= no; j++) {
      name = order[j]
      if (name in blank) { print "check-reach: scripts/reach-reasons.txt lists " name " without a reason"; fail = 1 }
      if (name in isClass && name != "") {
        if (name in live) { print "check-reach: scripts/reach-reasons.txt lists the class " name ", of which a program calls a member now: list its members that no program calls instead"; fail = 1 }
        else if (!(name in used)) { print "check-reach: scripts/reach-reasons.txt lists the class " name ", which a program reaches now: drop its line"; fail = 1 }
      } else if (name in isUnit) {
        if (name in kept) { print "check-reach: scripts/reach-reasons.txt lists " name ", which a program calls now: drop its line"; fail = 1 }
      } else if (!(name in used)) {
        print "check-reach: scripts/reach-reasons.txt lists " name ", which names no member, function or class of the suite'"'"'s libraries: drop or correct its line"; fail = 1
      }
    }
    if (fail) {
      if (unlisted) print "check-reach: " unlisted " member(s) and function(s) called by no program and not listed"
      exit 1
    }
    print "check-reach: the programs call " reachedCount " of the " nu " members and functions of the suite'"'"'s libraries; the other " listedUnits " are listed with their reasons (" nl " lines of scripts/reach-reasons.txt, " (textUnits + 0) " texts of scripts/unused-texts.txt)"
  }' < /dev/null > "$work/out" || status=$?
cat "$work/out"
[ "${status:-0}" -eq 0 ] || exit 1
echo "check-reach: $(wc -l < "$work/programs") programs read"
