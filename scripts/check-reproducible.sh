#!/usr/bin/env bash
# Checks that the Debian packages build reproducibly: builds them with
# make-package.sh in two folders whose paths differ (even in length), at two
# different times and in different time zones, and compares the .deb files
# byte for byte. On a difference it names the files inside the packages that
# differ, and exits 1; diffoscope on the two .deb files shows how.
#
#   check-reproducible.sh [--reference DIR] [SCRATCH]
#
# --reference DIR: packages made already by make-package.sh (the package
# test's own); then only one more build is made, to compare them with.
# SCRATCH: where the builds go (default: a new temporary folder, removed
# afterwards when the packages match).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
reference=
if [ "${1:-}" = --reference ]; then
    reference=$(realpath "$2")
    shift 2
fi
if [ -n "${1:-}" ]; then
    scratch=$(realpath -m "$1")
    mkdir -p "$scratch"
else
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnelo-reproducible.XXXXXX")
fi

# build NAME TMPDIR TZ: packages into $scratch/NAME, built under TMPDIR.
build() {
    mkdir -p "$2"
    echo "Building in $2 (TZ=$3)"
    if ! TMPDIR=$2 TZ=$3 bash "$root/scripts/make-package.sh" "$scratch/$1" >"$scratch/$1.log" 2>&1; then
        echo "make-package.sh failed; its output is in $scratch/$1.log" >&2
        tail -n 30 "$scratch/$1.log" >&2
        exit 2
    fi
}

if [ -z "$reference" ]; then
    build first "$scratch/b" UTC
    reference=$scratch/first
fi
build second "$scratch/a-longer-build-folder/below-another" Asia/Shanghai

# Lists the files inside two packages that differ: their contents (control
# and data, unpacked) and their entries in the archives (mode, owner, time).
differing_files() {
    local one=$1 two=$2 unpacked=$scratch/unpacked
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    dpkg-deb -R "$one" "$unpacked/1"
    dpkg-deb -R "$two" "$unpacked/2"
    diff -rq --no-dereference "$unpacked/1" "$unpacked/2" |
        sed "s|$unpacked/1/*|first:/|g; s|$unpacked/2/*|second:/|g" || true
    diff <(dpkg-deb -c "$one") <(dpkg-deb -c "$two") | sed -n 's/^[<>] /entry: /p' || true
    rm -rf "$unpacked"
}

status=0
count=0
for deb in "$reference"/*.deb; do
    name=$(basename "$deb")
    other=$scratch/second/$name
    count=$((count + 1))
    if [ ! -f "$other" ]; then
        echo "$name: made by the first build only"
        status=1
    elif cmp -s "$deb" "$other"; then
        echo "$name: identical ($(sha256sum <"$deb" | cut -d' ' -f1))"
    else
        echo "$name: DIFFERS; files inside that differ:"
        differing_files "$deb" "$other" | sed 's/^/  /'
        echo "  (diffoscope $deb $other)"
        status=1
    fi
done
[ "$count" -gt 0 ] || { echo "no .deb in $reference" >&2; exit 2; }
if [ "$status" -eq 0 ] && [ -z "${1:-}" ]; then
    rm -rf "$scratch"
fi
exit "$status"
