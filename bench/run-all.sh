#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs all three in turn on a private X
# server with openbox at 1024x768: the launcher's start, the browser window's
# notice and page request, and one action press (alone, then beside two busy
# loops). Each prints its ratios against the baseline it measures in the same
# run. Needs root for the browser benchmark's network namespace.
# Usage: bench/run-all.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source="$(cd "$here/.." && pwd)"
build="${1:-$source/build-bench}"
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j2 >/dev/null

# shellcheck source=../scripts/x11session.sh
. "$source/scripts/x11session.sh"
trap tarnelo_stop_x EXIT
tarnelo_start_x 1024x768x24

status=0
echo "== launcher"
python3 "$here/launcher/bench_launcher.py" "$build/app/tarnelo" \
    "$build/bench/launcher/bench_barewindow" "$build/bench/launcher/bench_floorwindow" \
    "$build/bench/launcher/bench_paintprobe" || status=1
echo
echo "== browser window"
python3 "$here/browser/bench_browser.py" "$build" || status=1
echo
echo "== action press"
"$here/iconaction/run.sh" "$build" || status=1
exit "$status"
