#!/usr/bin/env bash
# The full-screen saver over two monitors under Wine: the primary monitor on the right and
# a second one left of it, which Windows places at negative x. "/s" must cover both with one
# picture. Two ways of giving Wine two monitors without a display, one after the other:
#
#   xvfb      one Xvfb screen of 3840x1080 split by `xrandr --setmonitor`, which Wine reads
#             through Xinerama when its XRandR is off. Wine 10 gets the same two rectangles
#             from Xinerama but takes a monitor's rectangle from its display mode, and
#             without XRandR only the primary has one (winex11's NoRes settings: "Non-primary
#             adapters are unsupported"): it reports the primary's rectangle twice, and this
#             way is left out there.
#   xwayland  sway headless with two outputs and its Xwayland, whose RandR outputs Wine 8
#             and 10 read as monitors. Wine's windows stay unmanaged (X11 Driver "Managed"
#             N): sway, Xwayland's window manager, would put a full-screen window on one
#             output, and under Xvfb there is no window manager at all.
#
# Either way the saver is shown where Wine shows any plain popup over the virtual screen
# (citizen_probe's cover window). Windows shows such a window on every monitor; Wine 10 on
# one: win32u's map_window_rects_virt_to_raw takes a window that covers a monitor for a
# full-screen window of that monitor and gives it that monitor's rectangle on the X
# screen. There the saver's window is checked to cover the virtual screen as Windows
# programs see it, and its picture on the monitor Wine shows it on.
# Usage: tests/e2e/wine_monitors.sh path/to/brinewhistle.scr
. "$(dirname "$0")/wine_lib.sh"
. "$(dirname "$0")/wayland_lib.sh"
XVFB_SCREEN=3840x1080x24 e2e_setup "${1:-}"
command -v xrandr >/dev/null || e2e_die "missing xrandr (apt-get install x11-xserver-utils)"
wl_setup "$WINE64"
command -v Xwayland >/dev/null || e2e_die "missing Xwayland (apt-get install xwayland)"
command -v xhost >/dev/null || e2e_die "missing xhost (apt-get install x11-xserver-utils)"
# Wine first, while its X servers are still there.
trap 'e2e_cleanup; wl_cleanup' EXIT

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || e2e_die "missing $CXX (apt-get install g++-mingw-w64-x86-64-posix)"
"$CXX" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static "$(dirname "$0")/citizen_probe.cpp" \
    -o "$E2E_TMP/citizen_probe.exe" -luser32 -lgdi32 >"$E2E_TMP/probe-build.log" 2>&1 ||
    e2e_die "could not build the probe (see $E2E_TMP/probe-build.log)"
citizen() { "$WINE64" "$E2E_TMP/citizen_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

# In X root coordinates both ways: the left monitor, then the primary one.
MONITOR_X=(0 1920)
MONITOR_NAME=("left monitor" "primary monitor")
EXPECTED=$(printf 'MONITOR -1920 0 1920 1080\nMONITOR 0 0 1920 1080 primary\nVIRTUAL -1920 0 3840 1080')
# What Wine 10 makes of the xvfb way (see above).
EVERY_MODE_PRIMARY=$(printf 'MONITOR 0 0 1920 1080\nMONITOR 0 0 1920 1080 primary\nVIRTUAL 0 0 1920 1080')

setup_xvfb() {
    # Read only without XRandR, and only when the Wine session starts.
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 ||
        e2e_die "could not switch Wine's XRandR off"
    xrandr --setmonitor PRIMARY 1920/508x1080/286+1920+0 screen >/dev/null 2>&1 &&
        xrandr --setmonitor LEFT 1920/508x1080/286+0+0 none >/dev/null 2>&1 || e2e_die "xrandr --setmonitor failed"
    SCREENSHOT=e2e_screenshot
}

setup_xwayland() {
    local output primary
    wl_start_sway "xwayland enable" "output HEADLESS-1 mode 1920x1080 position 1920 0"
    output=$(wl_add_output 1920x1080) && swaymsg output "$output" position 0 0 >/dev/null ||
        e2e_die "sway took no second output"
    DISPLAY=$(wl_xwayland_display) || e2e_die "sway's Xwayland did not come up"
    export DISPLAY
    # Xwayland names its outputs after sway's (22.1: XWAYLAND0, 1); the primary one is the
    # output on the right, whichever its name.
    primary=$(xrandr | awk '/ connected / && /1920x1080\+1920\+0/ {print $1; exit}')
    [ -n "$primary" ] && xrandr --output "$primary" --primary || e2e_die "no Xwayland output at +1920+0: $(xrandr | grep connected)"
    "$WINE64" reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
        e2e_die "could not make Wine's windows unmanaged"
    SCREENSHOT=grim
}

two_monitors() {  # WAY
    local way=$1 monitors cover_pid cover win rect shown x y w h i left counts
    "setup_$way"
    e2e_new_session

    monitors=$(citizen monitors | sort)
    if [ "$way" = xvfb ] && [ "$monitors" = "$EVERY_MODE_PRIMARY" ]; then
        e2e_log "$way: without XRandR this Wine gives both monitors the primary's rectangle; left out"
        return
    fi
    [ "$monitors" = "$EXPECTED" ] && e2e_pass "$way: Wine reports the primary monitor and one left of it" ||
        { e2e_fail "$way: Wine reports other monitors: $(tr '\n' ';' <<<"$monitors")"; return; }

    # Where Wine shows a plain popup over the virtual screen.
    "$WINE64" "$E2E_TMP/citizen_probe.exe" cover 60000 >"$E2E_TMP/cover.out" 2>/dev/null &
    cover_pid=$!
    cover=$(e2e_window_rect "citizen_probe cover")
    kill "$cover_pid" 2>/dev/null
    wait "$cover_pid" 2>/dev/null
    [ -n "$cover" ] || { e2e_fail "$way: the cover window was not shown"; return; }
    [ "$cover" = "0 0 3840 1080" ] || e2e_log "$way: Wine shows a window over the virtual screen at $cover (x y w h) only"

    e2e_reg_clear
    E2E_POINTER="2880 540" e2e_start /s
    if win=$(e2e_saver_window); then
        rect=$(citizen saver-rect)
        [ "$rect" = "SAVER-RECT -1920 0 3840 1080" ] && e2e_pass "$way: /s covers the virtual screen, -1920,0 3840x1080" ||
            e2e_fail "$way: /s window is ${rect#SAVER-RECT }, not the virtual screen -1920 0 3840 1080"
        shown=$(e2e_rect "$win")
        [ "$shown" = "$cover" ] && e2e_pass "$way: /s is shown at $shown (x y w h), as Wine shows a window over both monitors" ||
            e2e_fail "$way: /s is shown at $shown (x y w h), a window over both monitors at $cover"
        sleep 2
        "$SCREENSHOT" "$E2E_TMP/$way.png" || e2e_fail "$way: no screenshot"
        [ -n "${E2E_KEEP:-}" ] && cp "$E2E_TMP/$way.png" "${E2E_KEEP}/two-$way.png"
        # One picture across both: the water lines run over each monitor it is shown on.
        read -r x y w h <<<"$shown"
        for i in 0 1; do
            left=${MONITOR_X[$i]}
            [ "$x" -le "$left" ] && [ $((x + w)) -ge $((left + 1920)) ] || continue
            counts=$(e2e_water_eighths "$E2E_TMP/$way.png" "$left" 1920)
            e2e_water_across "$counts" && e2e_pass "$way: water lines on the ${MONITOR_NAME[$i]} (px per eighth: $counts)" ||
                e2e_fail "$way: water lines: px per eighth $counts on the ${MONITOR_NAME[$i]}"
        done
        xdotool windowfocus "$win"
        xdotool key a
        e2e_expect_ended "$way: key a"
    else
        e2e_fail "$way: /s showed no window"
    fi
    e2e_stop
}

for way in xvfb xwayland; do two_monitors "$way"; done

e2e_finish
