#!/usr/bin/env bash
# Runs check-reach.sh over a small library and a program built here as the reach build builds the
# suite's (no optimisation, no inlining, a section for each function, the program linked with
# --gc-sections). The sound build passes with its reasons file; each blind spot of a check that
# reads classes, or the sources, instead of what the linked program calls is a variant of that
# program, built with one switch, on which the check must fail, naming what no program calls.
#
#   scripts/tests/check-reach-test.sh [C++ compiler]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=$here/../check-reach.sh
cxx=${1:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The library purgo_shapes (folder lib). What the sound program calls: Square through a base
# pointer, a nested class of a template, a function template, a member defined in its class (which
# an optimising build would inline and leave no copy of), a screen that it opens, a button wired to
# its panel's handler, a hook that it sets and calls, and a class held in a holder template
# of another library. What no program calls: Forgotten, unused, the equality operator and
# Half::dropped, listed in the sound reasons file with Plugged's reason, and what the switches
# below leave uncalled.
src=$work/src
mkdir -p "$src/lib" "$src/scripts"
cat > "$src/lib/Shapes.h" <<'EOF2'
#pragma once
#include <functional>
namespace kit {
// Another library's holder, as QPointer: its destructor names what it holds, and calls nothing of it.
template<typename T> class Pointer { public: explicit Pointer(T *value = nullptr) : m_value(value) {} ~Pointer() { m_value = nullptr; } T *get() const { return m_value; } private: T *m_value; };
}
namespace purgo {
namespace shapes {
struct Shape { virtual ~Shape(); virtual int area() const = 0; };
Shape *makeDrawn();
class Forgotten { public: int area() const; };
class Plugged { public: int area() const; };
class Half { public: int kept() const; int dropped() const; };
class Held { public: explicit Held(int value) : m_value(value) {} int value() const { return m_value * 2; } private: int m_value; };
template<typename T> class Box { public: class Inner { public: T size() const; }; };
extern template class Box<int>;
template<typename T> T twice(T value);
extern template int twice<int>(int);
int used(int value);
int unused(int value);
bool operator==(const Forgotten &, const Forgotten &);
// A screen: made, then opened.
class Sheet { public: Sheet(); int open(); private: int m_shown = 0; };
// A control and the panel whose handler it runs when pressed.
class Button { public: std::function<int()> pressed; int press() { return pressed ? pressed() : 0; } };
class Panel { public: Panel(); int onPressed(); Button button; };
// A hook: set once at start-up, called where its work is needed.
void setMeasureHook(int (*hook)(int));
int measure(int value);
int defaultMeasure(int value);
// An animation container that a window holds while it runs.
class Animation { public: Animation(); int frames() const; };
class Window { public: Window(); int show(); private: kit::Pointer<Animation> m_animation; };
int drawAll();
} // namespace shapes
} // namespace purgo
EOF2
cat > "$src/lib/Shapes.cpp" <<'EOF2'
#include "lib/Shapes.h"
#include <memory>
namespace purgo::shapes {
Shape::~Shape() = default;
namespace {
class Drawn final : public Shape { public: int area() const override { return 4; } };
} // namespace
class Square final : public Shape { public: int area() const override; };
int Square::area() const { return 9; }
Shape *makeDrawn()
{
    const auto held = std::make_shared<const Held>(1);
    return held->value() + Half().kept() ? static_cast<Shape *>(new Square) : new Drawn;
}
int Half::kept() const { return used(1); }
int Half::dropped() const { return 2; }
int Forgotten::area() const { return 3; }
int Plugged::area() const { return 2; }
template<typename T> T Box<T>::Inner::size() const { return T(3); }
template class Box<int>;
template<typename T> T twice(T value) { return value + value; }
template int twice<int>(int);
int used(int value) { static int calls = 0; return value + ++calls; }
int unused(int value) { return value - 1; }
bool operator==(const Forgotten &, const Forgotten &) { return true; }
Sheet::Sheet() = default;
int Sheet::open() { return ++m_shown; }
Panel::Panel()
{
#ifndef CONTROL_NOT_WIRED
    button.pressed = [this] { return onPressed(); };
#endif
}
int Panel::onPressed() { return 5; }
namespace {
int (*measureHook)(int) = nullptr;
} // namespace
void setMeasureHook(int (*hook)(int)) { measureHook = hook; }
int defaultMeasure(int value) { return value + 7; }
int measure(int value) { return measureHook ? measureHook(value) : value; }
Animation::Animation() = default;
int Animation::frames() const { return 12; }
Window::Window()
#ifndef ONLY_A_TEMPLATE_NAMES_IT
    : m_animation(new Animation)
#endif
{
}
int Window::show() { return m_animation.get() ? m_animation.get()->frames() : 0; }
int drawAll()
{
#ifdef DEAD_CALLS
    if constexpr (true) return 0;
#endif
    Window window;
    return window.show();
}
} // namespace purgo::shapes
EOF2
cat > "$src/main.cpp" <<'EOF2'
#include "lib/Shapes.h"
using namespace purgo::shapes;
int main()
{
    Shape *shape = makeDrawn();
    int result = shape->area() + Box<int>::Inner().size() + twice(2);
    delete shape;
    setMeasureHook(&defaultMeasure);
#ifndef HOOK_NEVER_CALLED
    result += measure(1);
#endif
    Sheet sheet;
#ifndef SCREEN_NEVER_OPENED
    result += sheet.open();
#endif
    Panel panel;
    result += panel.button.press() + drawAll();
    return result == 0;
}
EOF2

# build <folder> [switch]: the library and the program, as the reach build makes them.
build() {
  local dir=$1 flags=()
  [ -z "${2:-}" ] || flags=("-D$2")
  mkdir -p "$dir"
  (cd "$dir" &&
    "$cxx" -std=c++20 -O0 -fno-inline -ffunction-sections -fdata-sections "${flags[@]}" -I"$src" -c "$src/lib/Shapes.cpp" -o Shapes.o &&
    ar rcs libpurgo_shapes.a Shapes.o &&
    "$cxx" -std=c++20 -O0 -fno-inline "${flags[@]}" -I"$src" "$src/main.cpp" -Wl,--gc-sections -L. -lpurgo_shapes -o shapes-program &&
    ./shapes-program)
  printf 'program %s\nlibrary purgo_shapes lib %s\n' "$dir/shapes-program" "$dir/libpurgo_shapes.a" > "$dir/purgo-reach.txt"
}

# expect <0|1> <what the case is> <build folder> <reasons file text> <texts the output must hold>...
# A text starting with ! must not be in the output.
expect() {
  local want=$1 what=$2 dir=$3 out rc=0 text
  printf '%s' "$4" > "$src/scripts/reach-reasons.txt"
  shift 4
  out=$("$check" "$src" "$dir" 2>&1) || rc=$?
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

sound=$work/sound
build "$sound"
plugged=$'# reasons\npurgo::shapes::Plugged  reached through a plugin\n'
all="${plugged}purgo::shapes::Forgotten  only the tests use it
purgo::shapes::unused  only the tests use it
purgo::shapes::operator==  only the tests use it
purgo::shapes::Half::dropped  only the tests use it
"
add="under \"# lib (purgo_shapes)\" in scripts/reach-reasons.txt"
expect 1 "code no program calls fails, named with its library and folder and the line to list" "$sound" "$plugged" \
  "class purgo::shapes::Forgotten (library purgo_shapes, lib) is called by no program, none of its 1 member(s)" \
  "add the line \"purgo::shapes::Forgotten  <why no program calls it>\" $add" \
  "function purgo::shapes::unused (library purgo_shapes, lib) is called by no program" \
  "function purgo::shapes::operator== (library purgo_shapes, lib) is called by no program" \
  "member purgo::shapes::Half::dropped (library purgo_shapes, lib) is called by no program" \
  "add the line \"purgo::shapes::Half::dropped  <why no program calls it>\" $add" \
  "4 member(s) and function(s) called by no program and not listed" \
  "!Square" "!Shape::" "!Box" "!twice" "!function purgo::shapes::used " "!Plugged" "!Drawn" "!Held" "!Half::kept" "!Sheet" \
  "!Panel" "!measure" "!Animation" "!Window" "!drawAll" "!kit::"
expect 0 "everything called or listed with its reason passes" "$sound" "$all" \
  "the other 5 are listed with their reasons (5 lines of scripts/reach-reasons.txt"
expect 1 "a listed member that a program calls fails" "$sound" "${all}purgo::shapes::Half::kept  stale
" "lists purgo::shapes::Half::kept, which a program calls now"
expect 1 "a listed class of which a program calls a member fails" "$sound" "${all}purgo::shapes::Half  stale
" "lists the class purgo::shapes::Half, of which a program calls a member now"
expect 1 "a listed name without a reason fails" "$sound" "${all}purgo::shapes::Plugged
" "lists purgo::shapes::Plugged without a reason"
expect 1 "a listed name that names nothing fails" "$sound" "${all}purgo::shapes::Gone  removed long ago
" "lists purgo::shapes::Gone, which names no member, function or class"
expect 1 "a namespace listed as if it were a class fails" "$sound" "${all}purgo::shapes  all of it
" "lists purgo::shapes, which names no member, function or class"

# A member of a text table listed among the texts no control shows needs no reason of its own.
printf '# texts\nshapes::Half::dropped\n' > "$src/scripts/unused-texts.txt"
expect 0 "a member listed among the unused texts passes" "$sound" "${all/purgo::shapes::Half::dropped  only the tests use it
/}" "1 texts of scripts/unused-texts.txt"
rm "$src/scripts/unused-texts.txt"

# The blind spots: <switch> <what is built> <texts the output must hold>...
while IFS='|' read -r switch what texts; do
  dir=$work/$switch
  build "$dir" "$switch"
  IFS=';' read -r -a wanted <<< "$texts"
  expect 1 "$what" "$dir" "$all" "${wanted[@]}"
done <<'CASES'
ONLY_A_TEMPLATE_NAMES_IT|a class that only a holder template's argument names in the program|member purgo::shapes::Animation::Animation (library purgo_shapes, lib) is called by no program
DEAD_CALLS|calls left in the source behind an if constexpr (true) return|class purgo::shapes::Window (library purgo_shapes, lib) is called by no program;!member purgo::shapes::Animation
CONTROL_NOT_WIRED|a control built but never wired to its handler|member purgo::shapes::Panel::onPressed (library purgo_shapes, lib) is called by no program
HOOK_NEVER_CALLED|a hook set and never called|function purgo::shapes::measure (library purgo_shapes, lib) is called by no program;!defaultMeasure
SCREEN_NEVER_OPENED|a screen built and never opened|member purgo::shapes::Sheet::open (library purgo_shapes, lib) is called by no program
CASES

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-reach.sh fails on every case it should and passes the sound one"
