#!/usr/bin/env bash
# Configures and builds the reach build that scripts/check-reach.sh reads: the product's libraries
# and the bundle's programs, compiled without optimisation and without inlining (-O0 -fno-inline),
# each function and object in a section of its own, the programs linked with --gc-sections. So a
# program keeps a copy of every function it calls, inline ones too, and nothing the compiler could
# drop or fold away; what it keeps is what its code calls, whatever build the caller uses (unity
# batches or not, Release or a sanitizer's Debug): this build has its own settings, always the
# same ones, without unity batches, tests or benchmarks.
#
#   scripts/reach-build.sh <source-dir> <reach-build-dir> [C compiler] [C++ compiler] [jobs]
#
# ccache is used when it is installed, so a second build of unchanged sources costs little.
set -euo pipefail
src=$(cd "${1:?source folder}" && pwd)
build=${2:?reach build folder}
cc=${3:-clang-14}
cxx=${4:-clang++-14}
jobs=${5:-${PURGO_REACH_JOBS:-$(nproc)}}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
linker=()
if command -v ld.lld >/dev/null 2>&1 || command -v ld.lld-14 >/dev/null 2>&1; then
  linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
fi
mkdir -p "$build"
# Settings written on every run, so that an existing folder cannot keep other ones.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  "-DCMAKE_C_FLAGS_RELEASE=-O0 -fno-inline -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O0 -fno-inline -DNDEBUG" \
  -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= \
  "${linker[@]}" "${launcher[@]}" \
  -DPURGO_BUILD_TESTS=OFF -DPURGO_BUILD_BENCH=OFF -DPURGO_SHARED_LIBS=OFF -DPURGO_UNITY=OFF \
  -DPURGO_PCH=ON -DPURGO_FUZZ=OFF -DPURGO_TEST_FLAGS= >/dev/null
cmake --build "$build" --parallel "$jobs" --target purgo_reach_programs
