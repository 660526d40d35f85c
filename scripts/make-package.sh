#!/usr/bin/env bash
# Builds Tarnelo's Debian source and binary packages with dpkg-buildpackage
# (debian/) from a clean copy of the tree, and puts them in ./build-package,
# or the folder given: tarnelo_<version>.dsc and .tar.xz (the source),
# tarnelo_<version>_<arch>.deb (the package apt installs, with the Qt, libcurl
# and libjpeg packages it depends on), its -dbgsym package with the debug
# symbols, and the .buildinfo and .changes that list them all.
#
# The copy holds the files git tracks, as they are in the working tree, so
# uncommitted changes are built but nothing else that lies around (build
# folders, screenshots). It is made in a fresh folder under TMPDIR, because
# dpkg-buildpackage writes its results next to the source folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh

out=$(realpath -m "${1:-build-package}")
version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnelo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
source="$work/tarnelo-$version"
mkdir "$source"
git ls-files -z | while IFS= read -r -d '' path; do
    [ -e "$path" ] && printf '%s\0' "$path"
done | tar --null --files-from=- --create --file=- | tar --extract --file=- --directory="$source"

(cd "$source" && DEB_BUILD_OPTIONS="parallel=2 ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc)

mkdir -p "$out"
rm -f "$out"/tarnelo_* "$out"/tarnelo-dbgsym_*
find "$work" -maxdepth 1 -type f -exec mv -t "$out" {} +
echo "Packages in $out:"
ls -1 "$out"
