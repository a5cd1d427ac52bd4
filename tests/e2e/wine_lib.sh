# Shared steps of the end-to-end tests of brinewhistle.scr under Wine and Xvfb.
# Sourced by the wine_*.sh scripts; they call e2e_setup first.
#
# Needs: wine64 (the 64-bit loader: /usr/lib/wine/wine64 up to Debian 13, the WoW64
# loader /usr/lib/x86_64-linux-gnu/wine/wine after it), Xvfb, xdotool, xwininfo
# (x11-utils) and import/convert (imagemagick).

set -u
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"

if [ -z "${WINE64:-}" ]; then
    WINE64=/usr/lib/wine/wine64
    WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
    if [ ! -x "$WINE64" ] && [ -x /usr/lib/x86_64-linux-gnu/wine/wine ]; then
        WINE64=/usr/lib/x86_64-linux-gnu/wine/wine
        WINESERVER=/usr/lib/x86_64-linux-gnu/wine/wineserver
    fi
fi
WINESERVER=${WINESERVER:-$(dirname "$WINE64")/wineserver}
E2E_FAILURES=0
E2E_SAVER_PID=
E2E_XVFB_PID=
E2E_TMP=

e2e_log() { printf '%s\n' "$*"; }
e2e_fail() {
    printf 'FAIL: %s\n' "$*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}
e2e_pass() { printf 'ok:   %s\n' "$*"; }
e2e_die() {
    printf 'ERROR: %s\n' "$*" >&2
    exit 2
}

e2e_cleanup() {
    [ -n "$E2E_SAVER_PID" ] && kill "$E2E_SAVER_PID" 2>/dev/null
    if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX:-/nonexistent}" ]; then
        "$WINESERVER" -k 2>/dev/null
        timeout 20 "$WINESERVER" -w 2>/dev/null
    fi
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null && wait "$E2E_XVFB_PID" 2>/dev/null
    [ -n "$E2E_TMP" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_TMP"
}

# e2e_setup SCR: checks the tools, starts Xvfb 1920x1080x24 on a free display and a
# fresh Wine prefix, and arranges the clean-up.
e2e_setup() {
    E2E_SCR=$(readlink -f "$1") || e2e_die "no saver given"
    [ -f "$E2E_SCR" ] || e2e_die "saver not found: $1 (build it with tests/e2e/windows_build.sh)"
    for tool in "$WINE64" "$WINESERVER"; do [ -x "$tool" ] || e2e_die "missing $tool (apt-get install wine64 wine)"; done
    for tool in Xvfb xdotool xwininfo import convert; do
        command -v "$tool" >/dev/null || e2e_die "missing $tool (apt-get install xvfb xdotool x11-utils imagemagick)"
    done

    E2E_TMP=$(mktemp -d /tmp/bw-e2e.XXXXXX)
    trap e2e_cleanup EXIT
    trap 'exit 3' INT TERM HUP
    export WINEPREFIX="$E2E_TMP/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

    # Displays :90 to :140; the X11 tests take :150 and up.
    xvfb_start 90 140 "$E2E_TMP/xvfb.log" || e2e_die "could not start Xvfb"
    E2E_XVFB_PID=$XVFB_PID

    e2e_log "Wine prefix $WINEPREFIX, display $DISPLAY"
    "$WINE64" wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || e2e_die "wineboot failed (see $E2E_TMP/wineboot.log)"
    "$WINESERVER" -w
    # One server for all the tests: it keeps Wine's idea of the pointer position from one
    # saver to the next (a fresh server believes the pointer is in the middle of the screen).
    "$WINESERVER" -p
    # Until the pointer moves once, Wine does not know where it is.
    xdotool mousemove 960 540
}

# Ends the Wine session (the wineserver, the desktop and the services) and starts a new
# one on the same prefix, as a sign-in does on Windows: what Wine reads only when its
# desktop lists the displays (the monitors, and under Wine 10 their DPI) is read anew.
e2e_new_session() {
    "$WINESERVER" -k
    "$WINESERVER" -w
    "$WINESERVER" -p
    # A new server knows the pointer only once it has moved.
    xdotool mousemove 960 540
}

e2e_reg_set() {  # e2e_reg_set NAME TYPE DATA
    "$WINE64" reg add 'HKCU\Software\VANTOR\Brinewhistle\param' /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 ||
        e2e_die "reg add $1 failed"
}
e2e_reg_delete() {  # e2e_reg_delete NAME
    "$WINE64" reg delete 'HKCU\Software\VANTOR\Brinewhistle\param' /v "$1" /f >/dev/null 2>&1
}
e2e_reg_clear() {
    "$WINE64" reg delete 'HKCU\Software\VANTOR\Brinewhistle' /f >/dev/null 2>&1
}

# e2e_start ARGS...: starts the saver with these arguments in the background, with the
# pointer at E2E_POINTER ("x y", default the middle of the screen).
e2e_start() {
    # shellcheck disable=SC2086
    xdotool mousemove ${E2E_POINTER:-960 540}
    "$WINE64" "$E2E_SCR" "$@" >"$E2E_TMP/saver.out" 2>&1 &
    E2E_SAVER_PID=$!
}

e2e_alive() { [ -n "$E2E_SAVER_PID" ] && kill -0 "$E2E_SAVER_PID" 2>/dev/null; }

# Waits (up to about 20 s, a limit for a hung program, not a speed requirement) for the
# saver's process to end; true when it did.
e2e_wait_exit() {
    local tries=0
    while e2e_alive; do
        tries=$((tries + 1))
        [ $tries -gt 200 ] && return 1
        sleep 0.1
    done
    wait "$E2E_SAVER_PID" 2>/dev/null
    E2E_SAVER_PID=
    return 0
}

# Ends a saver that a test left running.
e2e_stop() {
    if e2e_alive; then
        kill "$E2E_SAVER_PID" 2>/dev/null
        wait "$E2E_SAVER_PID" 2>/dev/null
    fi
    E2E_SAVER_PID=
}

# Leaves the X pointer at X Y and lets Wine know it is there: Wine learns the position
# only from pointer events over one of its windows, so an Escape-only saver is run, the
# pointer moved over it, and the saver ended with Escape.
e2e_place_pointer() {  # X Y
    local win
    e2e_reg_set exitOnlyOnESC REG_DWORD 1
    e2e_start /s
    win=$(e2e_saver_window) || e2e_die "no saver window while placing the pointer"
    sleep 0.5
    xdotool mousemove "$1" "$2"
    sleep 0.5
    xdotool windowfocus "$win"
    xdotool key Escape
    e2e_wait_exit || e2e_die "the saver did not end on Escape while placing the pointer"
    E2E_SAVER_PID=
    e2e_reg_delete exitOnlyOnESC
}

# The X window of the saver that is mapped, waiting up to about 20 s for it.
e2e_saver_window() {
    local tries=0 id
    while [ $tries -lt 200 ]; do
        for id in $(xdotool search --onlyvisible --class brinewhistle.scr 2>/dev/null); do
            if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
                echo "$id"
                return 0
            fi
        done
        e2e_alive || return 1
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

# "X Y W H" of an X window in root coordinates.
e2e_rect() {  # ID
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# "X Y W H" of the visible X window with this exact name, waiting up to about 10 s.
e2e_window_rect() {  # NAME
    local tries id
    for tries in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            e2e_rect "$id"
            return 0
        done
        sleep 0.1
    done
    return 1
}

# Passes when ACTUAL equals EXPECTED give or take one pixel of rounding.
e2e_near() {  # WHAT ACTUAL EXPECTED
    if [ $(($2 - $3)) -ge -1 ] && [ $(($2 - $3)) -le 1 ]; then e2e_pass "$1: $2"; else e2e_fail "$1: $2, expected $3"; fi
}

# "WxH+X+Y" of an X window.
e2e_geometry() {
    xwininfo -id "$1" | awk '/-geometry/ {print $2}'
}

# After each input, the saver gets this long to react before the test looks again. Under
# Wine without a window manager, unmapping a full-screen window waits 2 s for a window
# manager that never answers, so a closing saver can take that long to end.
e2e_settle() { sleep "${E2E_SETTLE:-3}"; }

# e2e_expect_running WHAT / e2e_expect_ended WHAT
e2e_expect_running() {
    e2e_settle
    if e2e_alive; then e2e_pass "$1: still running"; else e2e_fail "$1: the saver ended"; fi
}
e2e_expect_ended() {
    if e2e_wait_exit; then e2e_pass "$1: ended"; else e2e_fail "$1: the saver is still running"; fi
}

# Pixels of one colour (hex rrggbb) in a region WxH+X+Y of a screenshot.
e2e_count_colour() {  # FILE GEOMETRY HEX
    convert "$1" -crop "$2" +repage -fill black +opaque "#$3" -fill white -opaque "#$3" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The palette's water and castle colours against black.
E2E_WATER=18B4B4
E2E_CASTLE=676767

# How many pixels of a glyph come out in exactly its colour depends on the font Wine finds
# (anti-aliased edges are other colours): about ninefold between the fonts seen on our
# machines. So the picture checks ask for a few pixels where a wrong picture has none.
#
# Water lines run the whole width and a fish of their colour does not: the lines are there
# when every eighth of the band of rows 6-9 (y 96..159 with 16-pixel cells) holds a few
# pixels of their colour.
e2e_water_eighths() {  # SCREENSHOT [X WIDTH] -> the count in each eighth, "n1 n2 ... n8"
    local left=${2:-0} width=${3:-1920} i out=""
    for i in 0 1 2 3 4 5 6 7; do
        out+="$(e2e_count_colour "$1" "$((width / 8))x64+$((left + i * width / 8))+96" $E2E_WATER) "
    done
    echo "$out"
}
e2e_water_across() {  # "n1 ... n8" -> true when every eighth has water
    local n
    for n in $1; do [ "$n" -ge 5 ] || return 1; done
}
# The castle is the only dark grey drawing: 20 pixels of it is a fraction of what the
# thinnest font gives with fish and seaweed in front, and none are there without it.
e2e_castle_drawn() { [ "$1" -ge 20 ]; }

e2e_screenshot() {  # FILE
    import -window root "$1" 2>/dev/null || e2e_die "screenshot failed"
}

e2e_finish() {
    if [ "$E2E_FAILURES" -gt 0 ]; then
        printf '%s: %d check(s) failed\n' "$(basename "$0")" "$E2E_FAILURES" >&2
        exit 1
    fi
    printf '%s: all checks passed\n' "$(basename "$0")"
    exit 0
}
