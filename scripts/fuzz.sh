#!/usr/bin/env bash
# Builds one fuzz target with libFuzzer, AddressSanitizer and UBSan (clang, in build-fuzz/) and
# runs it for a while, starting from its seed and regression inputs.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh --list
#
# TARGET is a name given to purgo_add_fuzz_target (property-list, rule-document, ...). Inputs the
# fuzzer finds go to build-fuzz/fuzz/TARGET/corpus; a crash, leak, hang or sanitizer report stops
# the run and leaves its input in build-fuzz/fuzz/TARGET/findings/. To keep a finding, minimise it
# (add -minimize_crash=1 -runs=10000 and the file), mend the fault, and add the input to the
# target's regressions folder (gzipped when over 64 KB) with a test of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
if [ "${1:-}" = "--list" ]; then
  grep -rhoE 'purgo_add_fuzz_target\([a-z0-9-]+' --include=CMakeLists.txt --include='*.cmake' . \
    | sed 's/.*(//' | sort
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...] | --list" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

# clang 14 with its sanitizer runtimes and libFuzzer (Debian 12 packages), beside the usual ones.
./scripts/install-deps.sh clang-14 libclang-rt-14-dev libfuzzer-14-dev

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DPURGO_FUZZ=ON -DPURGO_BUILD_TESTS=OFF -DPURGO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "purgo_fuzz_$target" --parallel "${PURGO_FUZZ_BUILD_JOBS:-4}"

work=$build/fuzz/$target
mkdir -p "$work/corpus" "$work/findings"
# Seed folders are read in place; single seed files are copied into the working corpus, which
# is the only folder the fuzzer writes to.
seeds=()
while IFS= read -r seed; do
  [ -n "$seed" ] || continue
  if [ -d "$seed" ]; then
    seeds+=("$seed")
  elif [ -f "$seed" ]; then
    cp -f "$seed" "$work/corpus/"
  fi
done <"$build/fuzz/$target.seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Parsers log what they refuse; a line per input would slow the fuzzer down.
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-"*=false"}
exec "$build/fuzz/purgo_fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$@" "$work/corpus" "${seeds[@]}"
