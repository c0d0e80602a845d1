#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private D-Bus session bus.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
./scripts/configure.sh build
cmake --build build --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
cd build
dbus-run-session -- ctest --output-on-failure --parallel "$jobs" "$@"
