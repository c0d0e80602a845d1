#!/usr/bin/env bash
# Runs check-reach.sh over a small library and a program built here, as the suite builds its own
# (a section for each function, the program linked with --gc-sections), with one reasons file a
# case.
#
#   scripts/tests/check-reach-test.sh [C++ compiler]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-reach.sh
cxx=${1:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The library purgo_shapes (folder lib): what the program calls (Square through a base pointer, a
# nested class of a template, a function template, two free functions inlined into their callers,
# one of them with a static, a class made only through its inline constructor as a constant in a
# shared pointer, a function called only from a function of the file's own that was inlined too),
# what only a test would call (Forgotten with the function it calls,
# unused, the equality operator, a function that only an unused member of a reached class calls
# through a function of the file's own) and one class listed in every reasons file (Plugged).
src=$work/src
build=$work/build
mkdir -p "$src/lib" "$src/scripts" "$build"
cat > "$src/lib/Shapes.h" <<'EOF'
#pragma once
namespace purgo {
namespace shapes {
struct Shape { virtual ~Shape(); virtual int area() const = 0; };
Shape *makeDrawn();
class Forgotten { public: int area() const; };
class Plugged { public: int area() const; };
class Half { public: int kept() const; int dropped() const; };
class Held { public: explicit Held(int value) : m_value(value) {} int value() const { return m_value; } int spare() const; private: int m_value; };
template<typename T> class Box { public: class Inner { public: T size() const; }; };
extern template class Box<int>;
template<typename T> T twice(T value);
extern template int twice<int>(int);
int used(int value);
int unused(int value);
int helper(int value);
int spare(int value);
int counted(int value);
int stranded(int value);
bool operator==(const Forgotten &, const Forgotten &);
} // namespace shapes
} // namespace purgo
EOF
cat > "$src/lib/Shapes.cpp" <<'EOF'
#include "lib/Shapes.h"
#include <memory>
namespace purgo::shapes {
int used(int value);
template<typename T> T viaTemplate(T value) { return used(value); }
Shape::~Shape() = default;
namespace {
class Drawn final : public Shape { public: int area() const override { return 4; } };
} // namespace
class Square final : public Shape { public: int area() const override; };
int Square::area() const { return 9; }
namespace {
// Inlined into makeDrawn, and counted into it.
int viaLocal(int value) { return counted(value) + 1; }
// Called only by Half::dropped, which no program keeps.
int viaDropped(int value) { return stranded(value) + 1; }
} // namespace
Shape *makeDrawn()
{
    const auto held = std::make_shared<const Held>(1);
    return helper(held->value()) + viaTemplate(viaLocal(1)) + Half().kept() ? static_cast<Shape *>(new Square) : new Drawn;
}
int Half::kept() const { return 1; }
int Half::dropped() const { return viaDropped(2); }
int counted(int value) { return value + 5; }
int stranded(int value) { return value + 6; }
// Its own code that nothing calls: the class is reached through its inline constructor.
int Held::spare() const { return m_value * 3; }
int Forgotten::area() const { return spare(1); }
int Plugged::area() const { return 2; }
template<typename T> T Box<T>::Inner::size() const { return T(3); }
template class Box<int>;
template<typename T> T twice(T value) { return value + value; }
template int twice<int>(int);
// Inlined through a template, whose definition the sources do not show as a function, into
// makeDrawn: only its own static stays in the program.
int used(int value) { static int calls = 0; return value + ++calls; }
int unused(int value) { return value - 1; }
// Inlined into makeDrawn, which the program keeps, and leaves nothing of its own there.
int helper(int value) { return value * 2; }
// Called only by Forgotten, which no program reaches.
int spare(int value) { return value * 3; }
bool operator==(const Forgotten &, const Forgotten &) { return true; }
} // namespace purgo::shapes
EOF
cat > "$src/main.cpp" <<'EOF'
#include "lib/Shapes.h"
int main()
{
    purgo::shapes::Shape *shape = purgo::shapes::makeDrawn();
    const int result = shape->area() + purgo::shapes::Box<int>::Inner().size() + purgo::shapes::twice(2);
    delete shape;
    return result == 0;
}
EOF
(cd "$build" &&
  "$cxx" -std=c++20 -O1 -ffunction-sections -fdata-sections -I"$src" -c "$src/lib/Shapes.cpp" -o Shapes.o &&
  ar rcs libpurgo_shapes.a Shapes.o &&
  "$cxx" -std=c++20 -O1 -I"$src" "$src/main.cpp" -Wl,--gc-sections -L. -lpurgo_shapes -o shapes-program &&
  ./shapes-program)
printf 'program %s\nlibrary purgo_shapes lib %s\n' "$build/shapes-program" "$build/libpurgo_shapes.a" > "$build/purgo-reach.txt"

# expect <0|1> <what the case is> <reasons file text> <texts the output must hold>...
expect() {
  local want=$1 what=$2 out rc=0 text
  printf '%s' "$3" > "$src/scripts/reach-reasons.txt"
  shift 3
  out=$("$check" "$src" "$build" 2>&1) || rc=$?
  local bad=0
  [ "$rc" -eq "$want" ] || bad=1
  for text in "$@"; do
    if [[ "$text" == !* ]]; then
      ! grep -qF -- "${text#!}" <<< "$out" || bad=1
    else
      grep -qF -- "$text" <<< "$out" || bad=1
    fi
  done
  if [ "$bad" -ne 0 ]; then
    echo "FAIL: $what (status $rc, expected $want; wanted: $*)"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

plugged=$'# reasons\npurgo::shapes::Plugged  reached through a plugin\n'
all="${plugged}purgo::shapes::Forgotten  only the tests use it
purgo::shapes::unused  only the tests use it
purgo::shapes::operator==  only the tests use it
purgo::shapes::spare  only the tests use it
purgo::shapes::stranded  only the tests use it
"
expect 1 "code no program reaches fails, named with its library and folder" "$plugged" \
  "class purgo::shapes::Forgotten (library purgo_shapes, lib) is reached by no program" \
  "function purgo::shapes::unused (library purgo_shapes, lib) is reached by no program" \
  "function purgo::shapes::operator== (library purgo_shapes, lib) is reached by no program" \
  "function purgo::shapes::spare (library purgo_shapes, lib) is reached by no program" \
  "function purgo::shapes::stranded (library purgo_shapes, lib) is reached by no program" \
  "5 class(es) and function(s) reached by no program and not listed" \
  "!shapes::Square" "!shapes::Shape " "!shapes::Box" "!shapes::twice" "!shapes::used " "!shapes::helper" \
  "!shapes::Plugged" "!Drawn" "!shapes::Held" "!shapes::counted" "!shapes::Half"
expect 0 "everything reached or listed with its reason passes" "$all" \
  "1 programs reach every class and function of the suite but the 6 listed"
expect 1 "a listed class that a program reaches fails" "${all}purgo::shapes::Square  stale
" "lists purgo::shapes::Square, which a program reaches now"
expect 1 "a listed name without a reason fails" "${all}purgo::shapes::Plugged
" "lists purgo::shapes::Plugged without a reason"
expect 1 "a listed name that names nothing fails" "${all}purgo::shapes::Gone  removed long ago
" "lists purgo::shapes::Gone, which no library of the suite defines"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-reach.sh fails on every case it should and passes the sound one"
