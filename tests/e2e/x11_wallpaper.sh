#!/usr/bin/env bash
# End-to-end checks of --wallpaper on X11, on a 1920x1080 Xvfb screen without a window
# manager: one window over the screen of type _NET_WM_WINDOW_TYPE_DESKTOP, below a window
# mapped after it and lowered again when something raises it, asking for no keys and no
# clicks (which leave it running), and ended by SIGTERM or SIGINT with status 0.
# Usage: tests/e2e/x11_wallpaper.sh path/to/brinewhistle
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}" -dpi 96
command -v xprop >/dev/null || x11_die "missing xprop (x11-utils)"

# The bottom of the root's children: xwininfo lists them from the top of the stack down.
bottom_window() {
    xwininfo -root -children | awk '/^ +0x[0-9a-f]+ / {print $1}' | tail -1
}
# Window ids as xwininfo prints them (0x...) from xdotool's decimal ones.
hex_id() { printf '0x%x\n' "$1"; }

xdotool mousemove 600 500
if x11_start_window --wallpaper --seed 3 && x11_wait_until 5 x11_water_in 1920x200+0+60 500; then
    x11_pass "--wallpaper: a window with the water lines appears"
    props=$(xprop -id "$WIN" _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_HINTS)
    x11_check "_NET_WM_WINDOW_TYPE is _NET_WM_WINDOW_TYPE_DESKTOP" \
        grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP$' <<<"$props"
    x11_check "_NET_WM_STATE says below" grep -q '_NET_WM_STATE_BELOW' <<<"$props"
    x11_check "WM_HINTS asks for no keyboard input" grep -q 'Client accepts input or input focus: False' <<<"$props"
    info=$(xwininfo -id "$WIN")
    covers_screen() {
        grep -q 'Absolute upper-left X:  0$' <<<"$info" && grep -q 'Absolute upper-left Y:  0$' <<<"$info" &&
            grep -q 'Width: 1920$' <<<"$info" && grep -q 'Height: 1080$' <<<"$info"
    }
    x11_check "it covers the screen: 1920x1080 at 0,0" covers_screen
    # Keys and clicks are for the windows above it, or the root through it.
    masks=$("$X11_PROBE" masks "$(hex_id "$WIN")")
    x11_check "it selects neither keys nor buttons (event masks $masks)" \
        sh -c "[ \$(( $masks & (1 | 4) )) -eq 0 ]"  # KeyPressMask, ButtonPressMask
    xdotool windowfocus "$WIN" 2>/dev/null
    xdotool key x key Escape
    xdotool click 1
    xdotool mousemove 900 900
    sleep 1
    x11_check "keys, a click and a pointer move leave it running" kill -0 "$PID"

    # A window mapped after it stays above it; raised, the wallpaper goes back under.
    out="$X11_TMP/probe.out"
    "$X11_PROBE" make 800x400 30 >"$out" &
    X11_PIDS+=("$!")
    probe_answered() { grep -q '^0x[0-9a-f]*$' "$out"; }
    if x11_wait_until 5 probe_answered; then
        probe=$(cat "$out")
        wallpaper=$(hex_id "$WIN")
        x11_check "the wallpaper is the bottom window ($(bottom_window))" [ "$(bottom_window)" = "$wallpaper" ]
        covered() { ! x11_water_in 800x200+0+60 1; }
        x11_check "the window over it shows no water where it covers it" x11_wait_until 3 covered
        x11_check "beside that window the water goes on" x11_water_in 1000x200+900+60 200
        xdotool windowraise "$WIN"
        back_under() { [ "$(bottom_window)" = "$wallpaper" ]; }
        x11_check "raised, it goes back under the other window" x11_wait_until 3 back_under
        x11_check "and the other window shows again" x11_wait_until 3 covered
        xdotool windowunmap "$probe"
    else
        x11_fail "the probe made no window"
    fi
    kill -TERM "$PID"
    x11_expect_ended "--wallpaper: SIGTERM" 3
else
    x11_fail "--wallpaper: no window with water within 5 s: $(cat "$X11_TMP/err")"
fi

if x11_start_window --wallpaper && x11_wait_until 5 x11_water_in 1920x200+0+60 500; then
    kill -INT "$PID"
    x11_expect_ended "--wallpaper: SIGINT" 3
else
    x11_fail "--wallpaper for SIGINT: no window: $(cat "$X11_TMP/err")"
fi

echo
if [ "$X11_FAILURES" -eq 0 ]; then echo "x11 wallpaper: all checks passed"; else echo "x11 wallpaper: $X11_FAILURES checks failed"; fi
[ "$X11_FAILURES" -eq 0 ]
