#!/usr/bin/env bash
# The full-screen saver over two monitors under Wine: one Xvfb screen of 3840x1080 split
# by xrandr into the primary monitor on the right and a second one left of it, which
# Windows places at negative x. "/s" must cover both with one picture.
# Usage: tests/e2e/wine_monitors.sh path/to/brinewhistle.scr
. "$(dirname "$0")/wine_lib.sh"
XVFB_SCREEN=3840x1080x24 e2e_setup "${1:-}"
command -v xrandr >/dev/null || e2e_die "missing xrandr (apt-get install x11-xserver-utils)"

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || e2e_die "missing $CXX (apt-get install g++-mingw-w64-x86-64-posix)"
"$CXX" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static "$(dirname "$0")/citizen_probe.cpp" \
    -o "$E2E_TMP/citizen_probe.exe" -luser32 -lgdi32 >"$E2E_TMP/probe-build.log" 2>&1 ||
    e2e_die "could not build the probe (see $E2E_TMP/probe-build.log)"

# Wine reads monitors from these X monitors only without XRandR, and only when it starts.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 ||
    e2e_die "could not switch Wine's XRandR off"
xrandr --setmonitor PRIMARY 1920/508x1080/286+1920+0 screen >/dev/null 2>&1 &&
    xrandr --setmonitor LEFT 1920/508x1080/286+0+0 none >/dev/null 2>&1 || e2e_die "xrandr --setmonitor failed"
e2e_new_session

monitors=$("$WINE64" "$E2E_TMP/citizen_probe.exe" monitors 2>/dev/null | tr -d '\r' | sort)
expected=$(printf 'MONITOR -1920 0 1920 1080\nMONITOR 0 0 1920 1080 primary\nVIRTUAL -1920 0 3840 1080')
[ "$monitors" = "$expected" ] && e2e_pass "Wine reports the primary monitor and one left of it" ||
    e2e_die "Wine reports other monitors: $(tr '\n' ';' <<<"$monitors")"

e2e_reg_clear
E2E_POINTER="2880 540" e2e_start /s
if win=$(e2e_saver_window); then
    geometry=$(e2e_geometry "$win")
    [ "$geometry" = "3840x1080+0+0" ] && e2e_pass "/s covers both monitors" || e2e_fail "/s window is $geometry, not 3840x1080+0+0"
    sleep 2
    e2e_screenshot "$E2E_TMP/two.png"
    [ -n "${E2E_KEEP:-}" ] && cp "$E2E_TMP/two.png" "${E2E_KEEP}/two.png"
    # One picture across both: the water lines run over the left monitor and the right one.
    left=$(e2e_water_eighths "$E2E_TMP/two.png" 0 1920)
    right=$(e2e_water_eighths "$E2E_TMP/two.png" 1920 1920)
    e2e_water_across "$left" && e2e_water_across "$right" &&
        e2e_pass "water lines on both monitors (px per eighth: $left/ $right)" ||
        e2e_fail "water lines: px per eighth $left on the left monitor, $right on the primary"
    xdotool windowfocus "$win"
    xdotool key a
    e2e_expect_ended "two monitors: key a"
else
    e2e_fail "/s showed no window"
fi
e2e_stop

e2e_finish
