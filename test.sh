#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private D-Bus session bus.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
./scripts/configure.sh build
cmake --build build --parallel "$jobs"
# The build above compiles sources in unity batches with a shared precompiled header; the
# sanitizer builds and a build without batches compile each file on its own. Every file is
# checked to build that way too.
./scripts/check-files-build.sh build "$jobs"
export QT_QPA_PLATFORM=offscreen
cd build
# Most tests spend their time waiting (timers, child processes, the session bus) rather than
# computing: twice as many at a time as there are cores keeps the cores busy.
dbus-run-session -- ctest --output-on-failure --parallel "$((2 * jobs))" "$@"
