#!/usr/bin/env bash
# Configures the build folder that ./test.sh and ./run.sh share (default: build/).
#
# A new folder gets the lean configuration: clang 14, optimised (-O1) without debug information,
# which compiles fastest and keeps the folder small; test binaries are not optimised (-O0), since
# their generated test classes cost more to optimise than the tests gain. Clang compiles this tree
# with about a fifth less CPU than GCC at the same settings, and LLVM's linker links a test binary
# with about a third of the CPU of GNU ld. A folder that is already configured keeps its own
# settings, so a developer who chose another build type there keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -f "$build/CMakeCache.txt" ]; then
  exec cmake -S . -B "$build" >/dev/null
fi
exec cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
  -DPURGO_TEST_FLAGS=-O0 >/dev/null
