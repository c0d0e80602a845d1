#!/usr/bin/env bash
# Runs check-hooks.sh over small trees made here: a table written from the code passes; then a
# hook added without its row, a row whose hook is gone, and a hook nothing sets each fail.
#
#   scripts/tests/check-hooks-test.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-hooks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree <name>: a library class with two hooks (one through a named function type, one in a
# nested class), its source, and a program's wiring that sets both.
tree() {
  local t=$work/$1
  mkdir -p "$t/engine/scan" "$t/programs/app/wiring" "$t/docs"
  cat > "$t/engine/scan/Scanner.h" <<'H'
#pragma once
#include <functional>
class Scanner final
{
public:
    using Clock = std::function<long()>;
    static void setClock(Clock clock);
    struct Options
    {
        static void setFilter(std::function<bool(int)> filter);
    };
    static void setDepth(int depth);
    static void setClockForTesting(Clock clock);
};
H
  cat > "$t/engine/scan/Scanner.cpp" <<'C'
#include "engine/scan/Scanner.h"
void Scanner::setClock(Clock clock) { (void)clock; }
void Scanner::Options::setFilter(std::function<bool(int)> filter) { (void)filter; }
C
  cat > "$t/programs/app/wiring/ScanWiring.cpp" <<'W'
#include "engine/scan/Scanner.h"
void wireScan()
{
    Scanner::setClock([] { return 0L; });
    Scanner::Options::setFilter([](int) { return true; });
}
W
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

t=$(tree sound)
"$check" --write "$t" >/dev/null
expect "$t" 0 "every hook is in the table" "a table written from the code passes"
if ! grep -qF '| `Options::setFilter` |' "$t/docs/hooks.md" || ! grep -qF '| `Scanner::setClock` | `engine/scan/Scanner.h` | `programs/app/wiring/ScanWiring.cpp` | `engine/scan/Scanner.cpp` |' "$t/docs/hooks.md"; then
  echo "FAIL: the table names each hook by its own class, with where it is set and kept"
  sed 's/^/    /' "$t/docs/hooks.md"
  failures=$((failures + 1))
fi
if grep -qE 'setDepth|ForTesting' "$t/docs/hooks.md"; then
  echo "FAIL: a setter of a plain value or a test's own setter is listed as a hook"
  failures=$((failures + 1))
fi

t=$(tree added)
"$check" --write "$t" >/dev/null
sed -i 's|    static void setDepth(int depth);|    static void setSink(std::function<void(int)> sink);|' "$t/engine/scan/Scanner.h"
echo '    Scanner::setSink([](int) {});' > "$t/programs/app/wiring/Sink.cpp"
expect "$t" 1 '+| `Scanner::setSink`' "a hook added without its row fails"

t=$(tree gone)
"$check" --write "$t" >/dev/null
sed -i '/setClock(Clock clock);/d' "$t/engine/scan/Scanner.h"
expect "$t" 1 '-| `Scanner::setClock`' "a row whose hook is gone fails"

t=$(tree unset)
sed -i '/Scanner::setClock(/d' "$t/programs/app/wiring/ScanWiring.cpp"
"$check" --write "$t" >/dev/null 2>&1 || true
expect "$t" 1 '`Scanner::setClock` (engine/scan/Scanner.h) is set by nobody' "a hook nothing sets fails"

t=$(tree seam)
sed -i '/Scanner::setClock(/d' "$t/programs/app/wiring/ScanWiring.cpp"
mkdir -p "$t/engine/scan/tests"
echo '    Scanner::setClock([] { return 1L; });' > "$t/engine/scan/tests/ScannerTest.cpp"
"$check" --write "$t" >/dev/null
expect "$t" 0 "every hook is in the table" "a hook only tests set passes as a seam"
grep -qF '| `Scanner::setClock` | `engine/scan/Scanner.h` | tests only (a seam) |' "$t/docs/hooks.md" || {
  echo "FAIL: a seam is shown as one"
  failures=$((failures + 1))
}

if [ "$failures" -ne 0 ]; then
  echo "check-hooks-test: $failures case(s) failed"
  exit 1
fi
echo "check-hooks-test: every case gave what it should"
