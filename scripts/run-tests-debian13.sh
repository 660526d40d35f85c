#!/usr/bin/env bash
# Builds Tarnelo and runs its tests on Debian 13 (trixie) from this Debian
# machine: a fresh Debian 13 system is made with mmdebstrap in a folder under
# TMPDIR (or /var/tmp), the files git tracks (as they are in the working tree)
# are copied into it, and scripts/run-tests.sh runs there under chroot, with
# its own package installs, X servers, network namespaces and package build.
# Only the sanitizer build, which finds nothing a release changes, is left to
# the run on the machine itself. Nothing is kept afterwards: the folder is
# unmounted and removed however the run ends. Needs root (chroot, mount).
#
# Usage: run-tests-debian13.sh [COMMAND [ARGUMENT...]]: a command given runs
# instead of the test command, in the copy's folder, once the test run's
# packages are installed there (for instance bench/iconaction/run.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ "$(id -u)" -ne 0 ]; then
    exec sudo -E "$0" "$@"
fi

suite=trixie
if ! command -v mmdebstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap ||
        { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap; }
fi

work=$(mktemp -d "${TMPDIR:-/var/tmp}/tarnelo-debian13.XXXXXX")
system="$work/system"
mounted=()

# Ends every process whose root is the chroot, by its pid: the chroot shares
# the process table with this machine, and its names are this machine's too.
stop_chroot_processes() {
    local signal=$1 proc found=1
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$system" ] || continue
        kill "-$signal" "${proc#/proc/}" 2>/dev/null && found=0
    done
    return "$found"
}

clean_up() {
    local i
    if stop_chroot_processes TERM; then
        for i in $(seq 1 50); do
            stop_chroot_processes 0 || break
            sleep 0.1
        done
        stop_chroot_processes KILL || true
    fi
    for (( i=${#mounted[@]}-1; i>=0; i-- )); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    # Only once nothing is mounted below it any more.
    if ! grep -q " $work" /proc/mounts; then
        rm -rf "$work"
    else
        echo "run-tests-debian13.sh: $work is still mounted; left in place" >&2
    fi
}
trap clean_up EXIT
trap 'exit 130' INT TERM

started=$SECONDS
mmdebstrap --variant=apt --mode=root --include=ca-certificates,git,sudo "$suite" "$system"
echo "Debian 13 system made in $((SECONDS - started)) s"

# `ip netns` needs the chroot's root to be a mount point.
mount --bind "$system" "$system" && mounted+=("$system")
mount -t proc proc "$system/proc" && mounted+=("$system/proc")
mount -t sysfs sysfs "$system/sys" && mounted+=("$system/sys")
mount --rbind /dev "$system/dev" && mounted+=("$system/dev")
mount --make-rslave "$system/dev"

source_dir="$system/usr/src/tarnelo"
mkdir -p "$source_dir"
git ls-files -z | while IFS= read -r -d '' path; do
    [ -e "$path" ] && printf '%s\0' "$path"
done | tar --null --files-from=- --create --file=- | tar --extract --file=- --directory="$source_dir"
# The package test copies what git tracks, so the copy gets an index of its own.
git -C "$source_dir" init -q && git -C "$source_dir" add -A

command=("$@")
[ ${#command[@]} -eq 0 ] && command=(scripts/run-tests.sh)
chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM="${TERM:-dumb}" \
    LANG=C.UTF-8 TARNELO_SANITIZER_BUILD=0 bash -c \
    'cd /usr/src/tarnelo && tarnelo_test_tools=1 && source scripts/deps.sh && "$@"' bash "${command[@]}"
echo "Debian 13 run: $((SECONDS - started)) s"
