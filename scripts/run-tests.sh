#!/usr/bin/env bash
# Builds Tarnelo with its tests (Debug, ./build-tests) and runs every test
# under one private Xvfb + openbox. GUI tests share that display and its
# focus, so ctest runs them one after the other. Then the sanitizer build runs
# the unit tests and fuzz targets. Fails when either run fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh
source scripts/x11session.sh

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build-tests -j2

trap tarnelo_stop_x EXIT
trap 'exit 130' INT TERM
tarnelo_start_x 1024x768x24
echo "Tests run on $DISPLAY"

export QT_QPA_PLATFORM=xcb
export QT_QUICK_BACKEND=software
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# The unit and window tests again, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (./build-sanitize), and the libFuzzer targets, two
# at a time as they need no display. Only what these tests need is built.
sanitizer_run() {
    local started=$SECONDS
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DTARNELO_SANITIZE=ON -DTARNELO_FUZZ=ON &&
        cmake --build build-sanitize -j2 --target tarnelo_sanitizer_tests || return 1
    echo "Sanitizer build: $((SECONDS - started)) s"
    (
        cd build-sanitize || exit 1
        export ASAN_OPTIONS=detect_leaks=1
        export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan-suppressions.txt
        export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        # No GL: Mesa's driver leaks at exit and is unloaded before LeakSanitizer
        # can name it. The widgets draw without it, the web view in software.
        export QT_XCB_GL_INTEGRATION=none
        result=0
        started=$SECONDS
        ctest -L fuzz -j2 --output-on-failure || result=1
        echo "Fuzz tests: $((SECONDS - started)) s"
        started=$SECONDS
        ctest -LE 'e2e|package|fuzz' --output-on-failure --timeout 300 || result=1
        echo "Sanitizer tests: $((SECONDS - started)) s"
        exit "$result"
    )
}

set +e
(cd build-tests && ctest --output-on-failure --timeout 300)
status=$?
sanitizer_run || status=1
exit "$status"
