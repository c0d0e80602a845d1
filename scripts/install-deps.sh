#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the programs and the tests need, and any packages
# named as arguments (scripts/fuzz.sh adds its compiler). Does nothing when every package is
# already present.
set -euo pipefail

packages=(
  build-essential clang-14 lld-14 cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-declarative-dev libgl-dev libxcb1-dev
  libplist-dev libarchive-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev libyaml-cpp-dev libyaml-dev
  librlottie-dev libexpat1-dev libpugixml-dev libcpp-httplib-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  zsh dbus dbus-bin fonts-dejavu-core util-linux procps openssl xdg-utils fd-find xvfb 7zip
  bubblewrap libseccomp-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
