# Sourced by run-tarnelo.sh, make-package.sh and run-tests.sh: installs the
# Debian packages that building, running, packaging and (with tarnelo_test_tools
# set) testing Tarnelo need, and only when one is missing, so a machine that has
# everything starts at once and never touches apt.

tarnelo_packages=(
    build-essential cmake ninja-build pkgconf git
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libcurl4-openssl-dev libjpeg62-turbo-dev libxcb1-dev libxcb-sync-dev libxcb-icccm4-dev libfontconfig-dev libgl-dev libgl1-mesa-dri
    xvfb xauth openbox xdotool x11-utils x11-apps imagemagick fonts-wqy-zenhei
    iproute2 curl python3
    dpkg-dev debhelper libjpeg-dev file
)
tarnelo_lean_packages=()
# Only the test run needs these: pgrep (procps), which raises the sanitizer
# build's priority again, the no-disk check (strace), the menu entry's
# check, the sanitizer and fuzz build (clang and its runtimes), memcheck, the
# layout check of the sources (clang-format), the sources of a zh_CN.GBK locale
# that a test makes with localedef (locales);
# the screen reader's view (a D-Bus session with at-spi2-core's accessibility
# bus, read with Debian's python3 and pyatspi); dbus-launch, so that the run
# without a session bus meets the autolaunch it must not trigger.
if [ -n "${tarnelo_test_tools:-}" ]; then
    tarnelo_packages+=(procps strace desktop-file-utils clang libclang-rt-dev valgrind clang-format locales)
    # These come without their recommended packages: those of the desktops'
    # window managers and of devscripts would double the download and the time
    # apt takes, and the tests need none of them.
    tarnelo_lean_packages+=(dbus at-spi2-core python3-pyatspi dbus-x11)
    # The Debian package's checks: lintian, appstreamcli, hardening-check, and
    # autopkgtest, which runs the package's own test (debian/tests).
    tarnelo_lean_packages+=(lintian appstream devscripts autopkgtest)
    # The window managers of the desktops the program is tried under; kwin
    # with Plasma's own frame (Breeze), which every Plasma desktop has.
    tarnelo_lean_packages+=(kwin-x11 kwin-style-breeze xfwm4 mutter metacity icewm wmctrl)
fi

# tarnelo_missing_packages <package>...: prints those not installed.
tarnelo_missing_packages() {
    local p
    for p in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
            printf '%s\n' "$p"
        fi
    done
}

# tarnelo_apt_update <apt-get command>...: the package lists, once no other
# apt holds their lock (DPkg::Lock::Timeout waits for dpkg's lock only).
tarnelo_apt_update() {
    local i output
    for i in $(seq 1 90); do
        output=$("$@" update 2>&1) && return 0
        if ! grep -q 'Could not get lock' <<<"$output"; then
            printf '%s\n' "$output" >&2
            return 1
        fi
        [ "$i" -eq 1 ] && echo "Waiting for another package manager to finish..." >&2
        sleep 10
    done
    printf '%s\n' "$output" >&2
    return 1
}

tarnelo_install_deps() {
    local missing lean
    missing=$(tarnelo_missing_packages "${tarnelo_packages[@]}")
    lean=$(tarnelo_missing_packages "${tarnelo_lean_packages[@]}")
    [ -z "$missing$lean" ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    # A desktop that has just started is often busy with its automatic
    # updates: apt waits for their lock (up to 15 minutes) instead of failing.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=900)
    echo "Installing missing packages:" $missing $lean
    tarnelo_apt_update "${apt[@]}" || return 1
    # shellcheck disable=SC2086 # one word per package
    if [ -n "$missing" ]; then
        "${apt[@]}" install -y $missing || return 1
    fi
    # shellcheck disable=SC2086
    if [ -n "$lean" ]; then
        "${apt[@]}" install -y --no-install-recommends $lean || return 1
    fi
}

tarnelo_install_deps || { echo "deps.sh: could not install the build packages" >&2; return 1 2>/dev/null || exit 1; }
