#!/usr/bin/env bash
# Builds and runs the action press benchmark; starts a private X server with
# openbox when DISPLAY is not set. Runs it alone, then beside two busy loops
# (stopped again by their process ids). Usage: bench/iconaction/run.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source="$(cd "$here/../.." && pwd)"
build="${1:-$source/build-bench}"
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_iconaction -j2 >/dev/null
if [ -z "${DISPLAY:-}" ]; then
    # shellcheck source=../../scripts/x11session.sh
    . "$source/scripts/x11session.sh"
    trap tarnelo_stop_x EXIT
    tarnelo_start_x 1024x768x24
fi
status=0
"$build/bench/iconaction/bench_iconaction" || status=1
echo
busy=()
stop_busy() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
    busy=()
}
trap 'stop_busy; if declare -F tarnelo_stop_x >/dev/null; then tarnelo_stop_x; fi' EXIT
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy+=($!)
done
"$build/bench/iconaction/bench_iconaction" --beside-busy-loops || status=1
stop_busy
exit "$status"
