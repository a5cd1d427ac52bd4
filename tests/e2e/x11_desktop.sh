#!/usr/bin/env bash
# End-to-end checks of the X11 program as a desktop sees it, on a 1920x1080 Xvfb screen
# at 96 dpi without a window manager: --fullscreen covers the screen and ends on a key, a
# click or a pointer move of more than 5 pixels, but not on a 3-pixel one (only on Escape
# with --exit-on-esc); both top-level windows carry their name, class, process and icon;
# the characters follow Xft.dpi; a hidden window or hack does no work until it shows
# again; SIGTERM ends each mode within a second while the X server is stopped; and
# without $DISPLAY the program says so.
# Usage: tests/e2e/x11_desktop.sh path/to/brinewhistle
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}" -dpi 96
READER="$(dirname "$0")/png_longest_line.py"
command -v xprop >/dev/null || x11_die "missing xprop (x11-utils)"
command -v xrdb >/dev/null || x11_die "missing xrdb (x11-xserver-utils)"

# Times the process has woken up so far (voluntary and forced context switches).
wakeups() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
wakeups_over() {  # PID SECONDS
    local before; before=$(wakeups "$1"); sleep "$2"; echo $(($(wakeups "$1") - before))
}

# --- --fullscreen covers the screen; a 3-pixel move does not end it, a 10-pixel one does
xdotool mousemove 600 500
if x11_start_window --fullscreen --seed 3 && x11_wait_until 5 x11_water_in 1920x200+0+60 500; then
    x11_pass "--fullscreen: a window with the water lines appears"
    covers_screen() {
        local info; info=$(xwininfo -id "$WIN")
        grep -q 'Absolute upper-left X:  0$' <<<"$info" && grep -q 'Absolute upper-left Y:  0$' <<<"$info" &&
            grep -q 'Width: 1920$' <<<"$info" && grep -q 'Height: 1080$' <<<"$info"
    }
    x11_check "--fullscreen covers the screen: 1920x1080 at 0,0" covers_screen
    x11_shot "$X11_TMP/full.png"
    x11_check "the water reaches the screen's right edge" \
        [ "$(x11_count_colour "$X11_TMP/full.png" 60x200+1860+60 "$X11_WATER")" -gt 20 ]
    xdotool mousemove 603 500
    sleep 1
    x11_check "a 3-pixel pointer move leaves it running" kill -0 "$PID"
    xdotool mousemove 612 500
    x11_expect_ended "a 10-pixel pointer move" 3
else
    x11_fail "--fullscreen: no window with water within 5 s: $(cat "$X11_TMP/err")"
fi

# --- a key, a click
for way in "key x" "click 1" "click 3"; do
    if x11_start_window --fullscreen && x11_wait_until 5 x11_water_in 1920x200+0+60 500; then
        # shellcheck disable=SC2086
        xdotool $way
        x11_expect_ended "--fullscreen: xdotool $way" 3
    else
        x11_fail "--fullscreen for xdotool $way: no window: $(cat "$X11_TMP/err")"
    fi
done

# --- --exit-on-esc: only Escape
if x11_start_window --fullscreen --exit-on-esc && x11_wait_until 5 x11_water_in 1920x200+0+60 500; then
    xdotool key x
    xdotool click 1
    xdotool mousemove 900 900
    sleep 1
    x11_check "--exit-on-esc: a key, a click and a long move leave it running" kill -0 "$PID"
    xdotool key Escape
    x11_expect_ended "--exit-on-esc: Escape" 3
else
    x11_fail "--fullscreen --exit-on-esc: no window: $(cat "$X11_TMP/err")"
fi

# --- what both windows tell the desktop
for mode in --window --fullscreen; do
    if x11_start_window $mode --exit-on-esc; then
        props=$(xprop -id "$WIN" -notype _NET_WM_PID _NET_WM_NAME WM_CLASS WM_CLIENT_MACHINE)
        icon=$(xprop -id "$WIN" -notype 32c _NET_WM_ICON | head -c 200)
        x11_check "$mode: _NET_WM_PID is its process" grep -q "^_NET_WM_PID = $PID\$" <<<"$props"
        x11_check "$mode: _NET_WM_NAME" grep -q '^_NET_WM_NAME = "brinewhistle"$' <<<"$props"
        x11_check "$mode: WM_CLASS" grep -q '^WM_CLASS = "brinewhistle", "Brinewhistle"$' <<<"$props"
        x11_check "$mode: WM_CLIENT_MACHINE is this machine" grep -q "WM_CLIENT_MACHINE = \"$(hostname)\"" <<<"$props"
        x11_check "$mode: _NET_WM_ICON holds a 16x16 image first, opaque" \
            grep -q '^_NET_WM_ICON = 16, 16, 42' <<<"$icon"
        xdotool windowfocus "$WIN"  # no window manager gives it the focus
        xdotool key Escape
        x11_expect_ended "$mode: Escape" 3
    else
        x11_fail "$mode: no window: $(cat "$X11_TMP/err")"
    fi
done

# --- the characters follow the DPI: the distance between two water lines ('^' rows)
water_pitch() {  # PNG: pixels from the second water line's top to the third's
    python3 - "$1" "$READER" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("reader", sys.argv[2])
reader = importlib.util.module_from_spec(spec); spec.loader.exec_module(reader)
starts, inside = [], False
for y, (width, step, line) in enumerate(reader.rows_of(sys.argv[1])):
    wet = sum(1 for x in range(0, width * step, step)
              if abs(line[x] - 0x18) < 40 and abs(line[x + 1] - 0xB4) < 40 and abs(line[x + 2] - 0xB4) < 40)
    if wet >= 30 and not inside:
        starts.append(y)
    inside = wet >= 30
    if len(starts) == 3 or y > 400:
        break
print(starts[2] - starts[1] if len(starts) == 3 else 0)
PY
}
pitch_with() {  # ARGS...: sets PITCH, the water pitch of a --window 1600x900 started with them
    PITCH=0
    if x11_start_window --window --geometry 1600x900 --seed 4 "$@" && x11_wait_until 5 x11_water_in 1600x400+0+0 500; then
        sleep 0.3
        import -window "$WIN" "PNG24:$X11_TMP/pitch.png" 2>/dev/null && PITCH=$(water_pitch "$X11_TMP/pitch.png")
        xdotool windowfocus "$WIN"
        xdotool key Escape
        x11_expect_ended "--window $*: Escape" 3
    else
        x11_fail "--window $*: no window with water: $(cat "$X11_TMP/err")"
    fi
}
pitch_with
p96=$PITCH
echo "Xft.dpi: 192" | xrdb -merge
pitch_with
p192=$PITCH
pitch_with --dpi 120
p120=$PITCH
xrdb -remove
x11_log "water line pitch: screen at 96 dpi $p96 px, Xft.dpi 192 $p192 px, --dpi 120 over Xft.dpi $p120 px"
x11_check "at 96 dpi the lines are 16 to 20 pixels apart ($p96)" [ "$p96" -ge 16 ] && [ "$p96" -le 20 ]
x11_check "Xft.dpi 192 doubles them ($p192)" [ $((p192 * 10)) -ge $((p96 * 19)) ] && [ $((p192 * 10)) -le $((p96 * 21)) ]
x11_check "--dpi 120 wins over Xft.dpi ($p120)" [ "$p120" -gt "$p96" ] && [ "$p120" -lt "$p192" ]

# --- hidden: no wake-ups until shown again, then the picture comes back whole
if x11_start_window --window --geometry 800x500 && x11_wait_until 5 x11_water_in 800x150+0+60 300; then
    visible=$(wakeups_over "$PID" 2)
    xdotool windowunmap "$WIN"
    sleep 0.5
    hidden=$(wakeups_over "$PID" 2)
    x11_log "--window wake-ups over 2 s: visible $visible, unmapped $hidden"
    x11_check "--window unmapped: it sleeps ($hidden wake-ups in 2 s, $visible while visible)" \
        [ "$hidden" -le 2 ] && [ "$visible" -ge 10 ]
    xdotool windowmap "$WIN"
    if x11_wait_until 5 x11_water_in 800x150+0+60 300; then x11_pass "--window mapped again: the water is back"
    else x11_fail "--window mapped again: no water"; fi
    x11_check "--window mapped again: it steps again" [ "$(wakeups_over "$PID" 1)" -ge 5 ]
    kill -TERM "$PID"
    x11_expect_ended "SIGTERM" 3 $((128 + $(kill -l TERM)))
else
    x11_fail "hidden --window: no window: $(cat "$X11_TMP/err")"
fi

# The hack, when its window is unmapped as XScreenSaver does between hacks.
out="$X11_TMP/probe.out"
"$X11_PROBE" make 640x400 30 >"$out" &
X11_PIDS+=("$!")
probe_answered() { grep -q '^0x[0-9a-f]*$' "$out"; }
if x11_wait_until 5 probe_answered; then
    TARGET=$(cat "$out")
    "$X11_BIN" --window-id "$TARGET" >"$X11_TMP/out" 2>"$X11_TMP/err" &
    PID=$!
    X11_PIDS+=("$PID")
    if x11_wait_until 5 x11_water_in 640x120+0+60 200; then
        xdotool windowunmap "$TARGET"
        sleep 0.5
        hidden=$(wakeups_over "$PID" 2)
        x11_check "the hack with its window unmapped sleeps ($hidden wake-ups in 2 s)" [ "$hidden" -le 2 ]
        xdotool windowmap "$TARGET"
        if x11_wait_until 5 x11_water_in 640x120+0+60 200; then x11_pass "the hack's window mapped again: water"
        else x11_fail "the hack's window mapped again: no water"; fi
    else
        x11_fail "the hack draws no water into the probe's window: $(cat "$X11_TMP/err")"
    fi
    kill -TERM "$PID"
    x11_expect_ended "the hack: SIGTERM" 3 $((128 + $(kill -l TERM)))
else
    x11_fail "the probe made no window"
fi

# --- the X server stops reading (SIGSTOP): SIGTERM still ends each mode within a second,
# with its usual status, though every call to the server hangs.
for mode in --fullscreen --wallpaper --root; do
    case $mode in --wallpaper) want=0 ;; *) want=$((128 + $(kill -l TERM))) ;; esac
    "$X11_BIN" $mode >"$X11_TMP/out" 2>"$X11_TMP/err" &
    PID=$!
    X11_PIDS+=("$PID")
    if x11_wait_until 5 x11_water_in 1920x200+0+60 500; then
        kill -STOP "$X11_XVFB_PID"
        # Long enough for the program to be caught in a call to the server.
        sleep 0.5
        kill -TERM "$PID"
        x11_expect_ended "$mode with the X server stopped: SIGTERM" 3 "$want"
        kill -CONT "$X11_XVFB_PID"
    else
        x11_fail "$mode: no water before the server was stopped: $(head -c 300 "$X11_TMP/err")"
        kill -KILL "$PID" 2>/dev/null
    fi
    wait "$PID" 2>/dev/null
done

# --- no display at all (nor a Wayland one, which the window modes would take first)
env -u DISPLAY "$X11_BIN" --fullscreen >"$X11_TMP/out" 2>"$X11_TMP/err"
status=$?
x11_check "without DISPLAY: status 1 and one line that says so ($(head -1 "$X11_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$X11_TMP/err') -eq 1 ] && grep -q 'no display\|DISPLAY is not set' '$X11_TMP/err'"

echo
if [ "$X11_FAILURES" -eq 0 ]; then echo "x11 desktop: all checks passed"; else echo "x11 desktop: $X11_FAILURES checks failed"; fi
[ "$X11_FAILURES" -eq 0 ]
