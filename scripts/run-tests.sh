#!/usr/bin/env bash
# Builds Tarnelo with its tests (Debug, ./build-tests) and runs every test
# under private Xvfb + openbox servers. GUI tests share a display and its
# focus, so ctest runs them one after the other; the soak test, which mostly
# waits out half-second passes, runs beside them on a second display, and so
# does the window-manager test, which makes an X server of its own for each of
# its managers, screens and scale factors. The long hostile-server,
# held-request and package tests (label "side") run on a third. Then the
# sanitizer build runs the unit tests and fuzz targets (not with
# TARNELO_SANITIZER_BUILD=0, as the Debian 13 run has it: see
# run-tests-debian13.sh). Fails when any run fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tarnelo_test_tools=1
source scripts/deps.sh
source scripts/x11session.sh

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build-tests -j2

logs=$(mktemp -d)
background=()
stop_all() {
    local pid
    for pid in "${background[@]}"; do
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null
    done
    tarnelo_stop_x
    rm -rf "$logs"
}
trap stop_all EXIT
trap 'exit 130' INT TERM
tarnelo_start_x 1024x768x24
soak_display=$DISPLAY
tarnelo_start_x 1024x768x24
side_display=$DISPLAY
tarnelo_start_x 1024x768x24
echo "Tests run on $DISPLAY, the soak and window-manager tests on $soak_display, the side tests on $side_display"

export QT_QPA_PLATFORM=xcb
export QT_QUICK_BACKEND=software
# No test uses the desktop's D-Bus session (the accessibility test starts a bus
# of its own). Without one, libdbus in the window tests would start a bus per
# display through dbus-launch, writing ~/.dbus/session-bus/ and leaving it running.
export DBUS_SESSION_BUS_ADDRESS=disabled:
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# The unit and window tests again, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (./build-sanitize), and the libFuzzer targets.
# Only what these tests need is built.
sanitizer_env() {
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan-suppressions.txt
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    # No GL: Mesa's driver leaks at exit and is unloaded before LeakSanitizer
    # can name it. The widgets draw without it, the web view in software.
    export QT_XCB_GL_INTEGRATION=none
}

# Needs no display: runs at low priority while the GUI tests mostly wait, so
# their timing is not disturbed.
sanitizer_build_and_fuzz() {
    local started=$SECONDS
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DTARNELO_SANITIZE=ON -DTARNELO_FUZZ=ON &&
        cmake --build build-sanitize -j2 --target tarnelo_sanitizer_tests || return 1
    echo "Sanitizer build: $((SECONDS - started)) s"
    started=$SECONDS
    (cd build-sanitize && sanitizer_env && ctest -L fuzz -j2 --output-on-failure) || return 1
    echo "Fuzz tests: $((SECONDS - started)) s"
}

# The sanitizer build's window tests need the display, after the GUI tests.
sanitizer_tests() {
    local started=$SECONDS
    (cd build-sanitize && sanitizer_env && ctest -LE 'e2e|package|fuzz' --output-on-failure --timeout 300) || return 1
    echo "Sanitizer tests: $((SECONDS - started)) s"
}

set -m  # each background job its own process group, so stop_all ends it whole
# Run from the e2e folder, so its ctest keeps a Testing/ log of its own.
(cd build-tests/tests/e2e && DISPLAY=$soak_display ctest -L 'soak|wm' -j2 --output-on-failure --timeout 600) \
    >"$logs/soak" 2>&1 &
background+=($!)
soak_job=$!
# The long, mostly waiting tests of the hostile server, the held request and
# the package, from the tests folder so that their Testing/ log is their own.
(cd build-tests/tests && DISPLAY=$side_display ctest -L side --output-on-failure --timeout 300) \
    >"$logs/side" 2>&1 &
background+=($!)
side_job=$!
sanitizer_job=
if [ "${TARNELO_SANITIZER_BUILD:-1}" != 0 ]; then
    (renice -n 19 -p "$BASHPID" >/dev/null; sanitizer_build_and_fuzz) >"$logs/sanitizer" 2>&1 &
    background+=($!)
    sanitizer_job=$!
fi
set +m

set +e
status=0
(cd build-tests && ctest -LE 'soak|wm|side' --output-on-failure --timeout 300) || status=1
wait "$side_job" || status=1
echo "--- side tests"; cat "$logs/side"
wait "$soak_job" || status=1
echo "--- soak and window-manager tests"; cat "$logs/soak"
# Every test that watches the clock is done: the sanitizer build need not yield
# any more. On a machine busy with other work, at the lowest priority it would
# get next to no processor time. Only root may raise it again; others wait.
# The whole tree, since ninja starts each compiler in a process group of its own.
raise_priority() {
    local child
    renice -n 0 -p "$1" >/dev/null 2>&1
    for child in $(pgrep -P "$1"); do
        raise_priority "$child"
    done
}
if [ -n "$sanitizer_job" ]; then
    raise_priority "$sanitizer_job"
    wait "$sanitizer_job"
    sanitized=$?
    echo "--- sanitizer build and fuzz targets"; cat "$logs/sanitizer"
    if [ "$sanitized" -eq 0 ]; then
        sanitizer_tests || status=1
    else
        status=1
    fi
fi
exit "$status"
