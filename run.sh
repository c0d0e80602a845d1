#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo tree (unless it exists) and starts Purgo on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/configure.sh build
cmake --build build --parallel "$(nproc)"

demo="$PWD/demo-root"
user=demo
if [ ! -d "$demo" ]; then
  echo "run.sh: writing the demo tree to $demo"
fi
# The demo user accepted the privacy policy on an earlier start, so the main window opens at once
# (on an existing tree only that is recorded).
build/tools/demo-root/purgo-demo-root --user "$user" --apps 24 --files 2000 --seed 1 --first-start-done "$demo"

export PURGO_ROOT="$demo"
export HOME="$demo/Users/$user"
# Purgo runs from the tree's own Applications folder, as an installed copy does, so that it may
# uninstall at once (a copy outside an Applications folder first offers to move itself there).
# The copy is replaced by the one just built on every start.
installed="$demo/Applications/Purgo.app"
rm -rf "$installed.new"
cp -a build/Purgo.app "$installed.new"
rm -rf "$installed"
mv "$installed.new" "$installed"
purgo="$installed/Contents/MacOS/Purgo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$PWD/build/purgo-screenshot.png"
  echo "run.sh: no display found; running Purgo offscreen and saving a screenshot to $shot"
  QT_QPA_PLATFORM=offscreen exec "$purgo" --screenshot "$shot"
fi
exec "$purgo" "$@"
