#!/usr/bin/env bash
# End-to-end checks of `brinewhistle --window` on a 1920x1080 Xvfb screen: the window and
# its title, the water lines in a screenshot, a restart at a new size, and the ways it
# closes (Escape, q, the window manager's close, a server that dies); its shared memory.
# Usage: tests/e2e/x11_window.sh path/to/brinewhistle
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}"
FONT="DejaVu Sans:bold"

start_window() {  # ARGS...: starts the program; sets PID and WIN
    "$X11_BIN" --window --font "$FONT" "$@" >"$X11_TMP/out" 2>"$X11_TMP/err" &
    PID=$!
    X11_PIDS+=("$PID")
    WIN=
    find_window() { WIN=$(xdotool search --name '^brinewhistle$' 2>/dev/null | head -1); [ -n "$WIN" ]; }
    x11_wait_until 5 find_window
}

# --- the window, its title and size, the water lines
if start_window --geometry 800x500; then
    x11_pass "a window titled \"brinewhistle\" appears"
    info=$(xwininfo -id "$WIN")
    x11_check "it is 800x500" grep -q 'Width: 800' <<<"$info"
    x11_check "its class is brinewhistle" sh -c "xprop -id '$WIN' WM_CLASS | grep -q '\"brinewhistle\"'"
    x11_check "it speaks WM_DELETE_WINDOW" sh -c "xprop -id '$WIN' WM_PROTOCOLS | grep -q WM_DELETE_WINDOW"
    if x11_wait_until 5 x11_water_in 800x120+0+80 300; then x11_pass "the water lines are on screen"
    else x11_fail "no water lines in the window"; cp "$X11_TMP/poll.png" /tmp/bw-x11-window-fail.png; fi
    x11_shot "$X11_TMP/window.png"
    outside=$(x11_count_colour "$X11_TMP/window.png" 1100x1080+820+0 "$X11_WATER")
    x11_check "nothing drawn outside the window ($outside pixels)" [ "$outside" -eq 0 ]
    x11_check "the picture fills the width: water in its last 60 pixels" \
        [ "$(x11_count_colour "$X11_TMP/window.png" 60x80+740+90 "$X11_WATER")" -gt 10 ]

    # --- a resize restarts the aquarium at the new size: the water reaches the new edge
    xdotool windowsize "$WIN" 1200 600
    if x11_wait_until 5 x11_water_in 100x80+1100+90 15; then x11_pass "resized to 1200x600: water up to the new edge"
    else x11_fail "resized to 1200x600: the water does not reach the new edge"; fi
    x11_check "still running after the resize" kill -0 "$PID"

    # --- Escape ends it
    xdotool windowfocus "$WIN"
    xdotool key Escape
    x11_expect_ended "Escape" 2
else
    x11_fail "no window titled brinewhistle within 5 s: $(cat "$X11_TMP/err")"
fi

# --- q ends it
if start_window --geometry 400x300; then
    x11_wait_until 5 x11_water_in 400x160+0+40 40 || x11_fail "q: no water lines before the key"
    xdotool windowfocus "$WIN"
    xdotool key q
    x11_expect_ended "q" 2
else
    x11_fail "q: no window: $(cat "$X11_TMP/err")"
fi

# --- the window manager's close
if start_window; then
    x11_wait_until 5 x11_water_in 1024x120+0+80 300 || x11_fail "close: no water lines before the close"
    x11_check "default size 1024x640" sh -c "xwininfo -id '$WIN' | grep -q 'Width: 1024'"
    "$X11_PROBE" delete "$WIN"
    x11_expect_ended "WM_DELETE_WINDOW" 2
else
    x11_fail "close: no window: $(cat "$X11_TMP/err")"
fi

# --- a font that does not exist: one clear line and status 2, no window
"$X11_BIN" --window --font "No Such Family 123:bold" >/dev/null 2>"$X11_TMP/err"
status=$?
x11_check "an unknown --font: status 2 with one line ($(head -1 "$X11_TMP/err"))" \
    sh -c "[ $status -eq 2 ] && [ \$(wc -l <'$X11_TMP/err') -eq 1 ] && grep -q 'No Such Family 123' '$X11_TMP/err'"

# --- another font by pattern works
FONT="monospace:bold"
if start_window --geometry 640x400 && x11_wait_until 5 x11_water_in 640x140+0+70 200; then
    x11_pass "--font monospace:bold draws the water"
    kill -TERM "$PID"
    x11_expect_ended "SIGTERM" 2 $((128 + $(kill -l TERM)))
else
    x11_fail "--font monospace:bold"
fi

# --- the shared-memory segment: the server attaches it although it is already marked for
# removal, and a kill at the moment of XShmAttach leaves nothing behind.
# Segments this process created, as "shmid perms nattch" lines.
segments_of() { awk -v pid="$1" 'NR > 1 && $5 == pid {print $2, $3, $7}' /proc/sysvipc/shm; }
if start_window --geometry 640x400 && x11_wait_until 5 x11_water_in 640x140+0+70 200; then
    seen=$(segments_of "$PID")
    # 01000 in the mode is SHM_DEST; 2 attached: this program and the server.
    x11_check "the segment is marked for removal and attached by both sides ($seen)" \
        awk '{ok = (int($2 / 1000) % 2 == 1) && $3 == 2} END {exit !(NR == 1 && ok)}' <<<"$seen"
    kill -TERM "$PID"
    x11_expect_ended "SIGTERM with shared memory" 2 $((128 + $(kill -l TERM)))
else
    x11_fail "shared memory: no window: $(cat "$X11_TMP/err")"
fi
if command -v gdb >/dev/null; then
    gdb -batch -nx -ex 'set breakpoint pending on' -ex 'break XShmAttach' -ex run -ex 'info inferiors' -ex kill \
        --args "$X11_BIN" --window --font "$FONT" --geometry 320x200 >"$X11_TMP/gdb.log" 2>&1
    killed=$(awk '$1 == "*" && $3 == "process" {print $4}' "$X11_TMP/gdb.log")
    left=$(segments_of "$killed")
    x11_check "killed at XShmAttach (process ${killed:-?}): no segment left behind (${left:-none})" \
        test -n "$killed" -a -z "$left"
    # Only what that process made, should the check have failed.
    [ -n "$killed" ] && for id in $(awk '{print $1}' <<<"$left"); do ipcrm -m "$id"; done
else
    x11_fail "gdb is missing (scripts/install-deps.sh test)"
fi

# --- a server that dies under the window: one line, status 1. Last: it takes the display.
if start_window --geometry 400x300 && x11_wait_until 5 x11_water_in 400x160+0+40 40; then
    kill -KILL "$X11_XVFB_PID"
    wait "$X11_XVFB_PID" 2>/dev/null
    X11_XVFB_PID=
    # A killed server leaves its lock and socket; they are ours to clear.
    rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
    if took=$(x11_wait_gone "$PID" 5); then
        wait "$PID"
        status=$?
        x11_check "X server killed: ended in $took s with status $status and \"$(head -1 "$X11_TMP/err")\"" \
            sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$X11_TMP/err') -eq 1 ] && grep -q 'lost the connection to the X display' '$X11_TMP/err'"
    else
        x11_fail "X server killed: the window still runs after 5 s"
    fi
else
    x11_fail "X server killed: no window: $(cat "$X11_TMP/err")"
fi

echo
if [ "$X11_FAILURES" -eq 0 ]; then echo "x11 window: all checks passed"; else echo "x11 window: $X11_FAILURES checks failed"; fi
[ "$X11_FAILURES" -eq 0 ]
