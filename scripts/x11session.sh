# Sourced: starts a private X server (Xvfb) with a window manager (openbox
# unless another is named) on a free display number, and stops both again.
# Used by run-tarnelo.sh when no display is given and by run-tests.sh for the
# whole test run.

tarnelo_x_pids=()
tarnelo_wm_configs=()

# Prints the first display number whose lock file and socket are both free,
# the abstract socket included: that one belongs to the network namespace, so
# a server run from a chroot with a /tmp of its own still holds it.
tarnelo_free_display() {
    local n abstract
    abstract=$(grep -o ' @/tmp/\.X11-unix/X[0-9]*$' /proc/net/unix 2>/dev/null || true)
    for n in $(seq 90 199); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] &&
            ! grep -qx " @/tmp/\.X11-unix/X$n" <<<"$abstract"; then
            echo "$n"
            return 0
        fi
    done
    return 1
}

# The command line that starts window manager $1 on an X server of its own:
# openbox, kwin_x11, xfwm4, mutter, metacity, icewm, openbox_frameless; "none"
# for no manager. $2 is a folder of the caller's own (empty, removed by the
# caller) where a manager that needs a configuration of its own gets it:
# kwin_x11 draws Plasma's own frame (the Breeze decoration, as every Plasma
# desktop has it; without a decoration plugin kwin draws no frame at all), and
# openbox_frameless draws no frame, as tiling managers and kiosks do.
# kwin, mutter, metacity and xfwm4 (its settings come through Xfconf) want a
# D-Bus session bus: each gets one of its own from dbus-run-session, whatever
# DBUS_SESSION_BUS_ADDRESS the caller has (run-tests.sh sets it to disabled:).
tarnelo_wm_command() {
    local config=${2:-}
    case "$1" in
        openbox) echo "openbox" ;;
        kwin_x11)
            [ -d "$config" ] || return 1
            printf '[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n' >"$config/kwinrc"
            echo "env XDG_CONFIG_HOME=$config dbus-run-session -- kwin_x11 --replace" ;;
        xfwm4) echo "dbus-run-session -- xfwm4 --compositor=off --sm-client-disable" ;;
        mutter) echo "dbus-run-session -- mutter --x11 --replace --sm-disable" ;;
        metacity) echo "dbus-run-session -- metacity --replace --sm-disable" ;;
        icewm) echo "icewm" ;;
        openbox_frameless)
            [ -d "$config" ] || return 1
            cat >"$config/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><keepBorder>no</keepBorder></theme>
  <applications><application class="*"><decor>no</decor></application></applications>
</openbox_config>
XML
            echo "openbox --config-file $config/rc.xml" ;;
        none) echo "" ;;
        *) return 1 ;;
    esac
}

# tarnelo_start_x WIDTHxHEIGHTxDEPTH [WINDOW-MANAGER]: exports DISPLAY once the
# server answers and the window manager (openbox by default) has taken over.
tarnelo_start_x() {
    local screen=$1 wm=${2:-openbox} command config n i
    config=$(mktemp -d) || return 1
    tarnelo_wm_configs+=("$config")
    command=$(tarnelo_wm_command "$wm" "$config") || { echo "unknown window manager $wm" >&2; return 1; }
    n=$(tarnelo_free_display) || { echo "no free X display number" >&2; return 1; }
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
    tarnelo_x_pids+=($!)
    for i in $(seq 1 100); do
        [ -S "/tmp/.X11-unix/X$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1 && break
        sleep 0.1
    done
    xdpyinfo -display ":$n" >/dev/null 2>&1 || { echo "Xvfb :$n did not start" >&2; return 1; }
    export DISPLAY=":$n"
    [ -z "$command" ] && return 0
    # shellcheck disable=SC2086 # the command line is split into words
    setsid $command >/dev/null 2>&1 &
    tarnelo_x_pids+=($!)
    # The manager announces itself through _NET_SUPPORTING_WM_CHECK on the root.
    for i in $(seq 1 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "$wm did not start on $DISPLAY" >&2
    return 1
}

tarnelo_stop_x() {
    local i
    for (( i=${#tarnelo_x_pids[@]}-1; i>=0; i-- )); do
        # The manager runs in a session of its own (with its D-Bus daemon).
        kill -- "-${tarnelo_x_pids[i]}" 2>/dev/null || kill "${tarnelo_x_pids[i]}" 2>/dev/null
        wait "${tarnelo_x_pids[i]}" 2>/dev/null
    done
    tarnelo_x_pids=()
    for i in "${tarnelo_wm_configs[@]}"; do
        rm -rf "$i"
    done
    tarnelo_wm_configs=()
}
