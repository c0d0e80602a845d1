#!/usr/bin/env bash
# Feeds classify-reports.sh hand-made sanitizer logs and checks where each report is sorted.
#
#   scripts/sanitize/tests/classify-reports-test.sh <source-dir>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
classify=$here/../classify-reports.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=/srv/purgo-src # a source folder named in the frames below; it need not exist

# log <file> <kind> <frame>...: one leak report of <kind> ("Direct" or "Indirect") whose allocation
# stack is the given frames, after the allocator's own.
log() {
  local file=$1 kind=$2; shift 2
  {
    echo "$kind leak of 48 byte(s) in 1 object(s) allocated from:"
    echo "    #0 0x4a1b2c in operator new(unsigned long) (/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.asan-x86_64.so+0xa1b2c)"
    local n=1
    for frame in "$@"; do echo "    #$n 0x55aa$n in $frame"; n=$((n + 1)); done
    echo
  } >>"$file"
}
ours="purgo::history::HRLog::make() $src/engine/history/model/HRLog.cpp:12:5"
ours2="purgo::history::HRLogItem::HRLogItem() $src/engine/history/model/HRLogItem.cpp:40:9"
qt="QObject::QObject(QObject*) (/usr/lib/x86_64-linux-gnu/libQt6Core.so.6+0x2b1c4c)"
qt2="QCoreApplication::exec() (/usr/lib/x86_64-linux-gnu/libQt6Core.so.6+0x2a01f0)"
err="ERR_get_state (/usr/lib/x86_64-linux-gnu/libcrypto.so.3+0x1e7a3c)"
font="FcConfigParseAndLoad (/usr/lib/x86_64-linux-gnu/libfontconfig.so.1+0x2c7a1)"
fontload="FcInitLoadConfigAndFonts (/lib/x86_64-linux-gnu/libfontconfig.so.1+0x1b737)"
expat="XML_ParseBuffer (/lib/x86_64-linux-gnu/libexpat.so.1+0x87fd)"
start="__libc_start_main (/lib/x86_64-linux-gnu/libc.so.6+0x271ca)"

failures=0
count() { grep -c '^---- ' "$1" || true; }
# expect <case> <ours> <library> <other>: sorts the logs written for the case and compares counts.
expect() {
  local name=$1 want="$2 $3 $4" got
  "$classify" "$src" "$work/$name" >/dev/null 2>&1 || true
  got="$(count "$work/$name/ours.txt") $(count "$work/$name/library.txt") $(count "$work/$name/other.txt")"
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: ours/library/other $got, expected $want"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# A reference cycle of ours leaves indirect leaks only: they are ours.
mkdir -p "$work/cycle"
log "$work/cycle/HRLogTest.Cycle.100" Indirect "$ours" "$start"
log "$work/cycle/HRLogTest.Cycle.100" Indirect "$ours2" "$ours" "$start"
expect cycle 2 0 0

# A cycle of ours beside a leak the library makes on its own: each is judged by its own stack.
mkdir -p "$work/beside"
log "$work/beside/HRLogTest.Beside.101" Direct "$qt" "$qt2" "$start"
log "$work/beside/HRLogTest.Beside.101" Indirect "$ours" "$start"
expect beside 1 1 0

# Blocks that Qt allocates and only Qt's leaked blocks reach are Qt's.
mkdir -p "$work/qt"
log "$work/qt/Widgets.Qt.102" Direct "$qt" "$start"
log "$work/qt/Widgets.Qt.102" Indirect "$qt2" "$qt" "$start"
expect qt 0 2 0

# OpenSSL's per-thread state, whoever called it, and the font configuration library's own state.
mkdir -p "$work/state"
log "$work/state/Crypto.State.103" Direct "$err" "$ours" "$start"
log "$work/state/Crypto.State.103" Indirect "$err" "$ours" "$start"
log "$work/state/Helper.Fonts.104" Direct "$font" "$qt" "$start"
expect state 0 3 0

# What the font configuration library loses loading its configuration, though our code asked
# for the fonts; a block of ours allocated beside it stays ours.
mkdir -p "$work/kept"
log "$work/kept/Program.Fonts.106" Direct "$expat" "$fontload" "$qt" "$ours" "$start"
log "$work/kept/Program.Fonts.106" Direct "$ours" "$qt" "$fontload" "$start"
expect kept 1 1 0

# A direct leak of ours, and one of a library that is not listed.
mkdir -p "$work/direct"
log "$work/direct/HRLogTest.Direct.105" Direct "$ours" "$start"
log "$work/direct/HRLogTest.Direct.105" Direct "png_create_struct (/usr/lib/x86_64-linux-gnu/libunlisted.so.1+0x1234)" "$start"
expect direct 1 0 1

[ "$failures" -eq 0 ]
