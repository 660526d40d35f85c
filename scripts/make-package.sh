#!/usr/bin/env bash
# Builds Tarnelo (Release with the Debian build flags, ./build-release, or the
# folder given) and makes its Debian package there with CPack:
# tarnelo_<version>_amd64.deb, which apt installs with the Qt, libcurl and
# libjpeg packages it depends on.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh

build=${1:-build-release}
# The compiler and linker flags of a Debian package build, with every
# hardening feature on: stack protector, fortified libc calls, position-
# independent code, read-only relocations and immediate binding.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS"
cmake --build "$build" -j2
(cd "$build" && cpack -G DEB)
rm -rf "$build/_CPack_Packages"
echo "Package: $(realpath "$(ls -t "$build"/tarnelo_*.deb | head -n 1)")"
