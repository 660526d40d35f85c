#!/usr/bin/env bash
# Builds Tarnelo (Release, ./build-release, or the folder given) and makes its
# Debian package there with CPack: tarnelo_<version>_amd64.deb, which apt
# installs with the Qt, libcurl and libjpeg packages it depends on.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh

build=${1:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" -j2
(cd "$build" && cpack -G DEB)
rm -rf "$build/_CPack_Packages"
echo "Package: $(realpath "$(ls -t "$build"/tarnelo_*.deb | head -n 1)")"
