#!/usr/bin/env bash
# End-to-end checks of brinewhistle as an XScreenSaver hack on a 1920x1080 Xvfb screen:
# the window of $XSCREENSAVER_WINDOW, --window-id and the root window; no input selected;
# SIGTERM, SIGINT and SIGHUP; the window destroyed under it; and the real XScreenSaver 6
# (which never starts hacks as root, so it runs as a normal user made here).
# Usage: tests/e2e/x11_hack.sh path/to/brinewhistle
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}" -ac

start_hack() {  # ENV-ASSIGNMENT-OR-"" ARGS...: sets PID
    local assignment=$1; shift
    env $assignment "$X11_BIN" "$@" >"$X11_TMP/out" 2>"$X11_TMP/err" &
    PID=$!
    X11_PIDS+=("$PID")
}
make_window() {  # WxH SECONDS: a window of the probe's; sets TARGET and PROBE_PID
    local out="$X11_TMP/probe.$RANDOM.out"
    : >"$out"
    "$X11_PROBE" make "$1" "$2" >>"$out" &
    PROBE_PID=$!
    X11_PIDS+=("$PROBE_PID")
    probe_answered() { grep -q '^0x[0-9a-f]*$' "$out"; }
    x11_wait_until 5 probe_answered || x11_die "the probe made no window"
    TARGET=$(cat "$out")
}
# Bits of keyboard and pointer input in an event mask: KeyPress, KeyRelease, ButtonPress,
# ButtonRelease, EnterWindow, LeaveWindow, PointerMotion, PointerMotionHint, Button1-5Motion,
# ButtonMotion, KeymapState.
INPUT_BITS=$((0x7FFF))

# --- the window that $XSCREENSAVER_WINDOW names, in hexadecimal; destroyed under the hack
make_window 640x400 6
start_hack "XSCREENSAVER_WINDOW=$TARGET" --root --font "DejaVu Sans:bold"
if x11_wait_until 5 x11_water_in 640x120+0+80 200; then x11_pass "XSCREENSAVER_WINDOW=$TARGET: water lines in that window"
else x11_fail "XSCREENSAVER_WINDOW=$TARGET: no water lines"; fi
x11_shot "$X11_TMP/env.png"
outside=$(x11_count_colour "$X11_TMP/env.png" 1200x1080+700+0 "$X11_WATER")
x11_check "the root window around it untouched ($outside water pixels)" [ "$outside" -eq 0 ]
masks=$("$X11_PROBE" masks "$TARGET")
x11_check "no keyboard or pointer input selected on the window (all masks $masks)" [ $((masks & INPUT_BITS)) -eq 0 ]
x11_check "the window's size and end are followed (StructureNotify in $masks)" [ $((masks & 0x20000)) -ne 0 ]
# The probe destroys its window after 6 s.
wait "$PROBE_PID" 2>/dev/null
x11_expect_ended "the window destroyed under the hack" 1

# --- the same in decimal, through --window-id, resized under it
make_window 500x300 30
start_hack "" -window-id "$((TARGET))" --font "DejaVu Sans:bold"
x11_check "-window-id $((TARGET)): water lines" x11_wait_until 5 x11_water_in 500x120+0+80 100
xdotool windowsize "$TARGET" 900 400
x11_check "the window grown to 900x400: water up to its new edge" x11_wait_until 5 x11_water_in 100x80+800+90 15
# A job started with & in a script has SIGINT ignored: it must still end the hack.
for signal in TERM INT HUP; do
    if [ "$signal" != TERM ]; then start_hack "" --window-id "$TARGET" --font "DejaVu Sans:bold"; sleep 1; fi
    kill -"$signal" "$PID"
    # Ended by the signal itself, as the terminal program is.
    x11_expect_ended "SIG$signal" 1 $((128 + $(kill -l "$signal")))
done
kill "$PROBE_PID" 2>/dev/null

# --- the root window
start_hack "" --root --font "DejaVu Sans:bold" --fish 20
x11_check "--root: water lines across the whole screen" x11_wait_until 5 x11_water_in 1920x120+0+80 1500
x11_check "--root: water at the right edge too" x11_wait_until 2 x11_water_in 100x80+1820+90 15
kill -TERM "$PID"
x11_expect_ended "--root, SIGTERM" 1 $((128 + $(kill -l TERM)))
"$X11_BIN" --root --font "No Such Family 123" >/dev/null 2>"$X11_TMP/err"
status=$?
x11_check "an unknown --font: status 2" [ $status -eq 2 ]
XSCREENSAVER_WINDOW=nonsense "$X11_BIN" --root >/dev/null 2>"$X11_TMP/err"
status=$?
x11_check "XSCREENSAVER_WINDOW=nonsense: status 2 ($(cat "$X11_TMP/err"))" [ $status -eq 2 ]
"$X11_BIN" --window-id 0x3fffff0 >/dev/null 2>"$X11_TMP/err"
status=$?
x11_check "a window id that does not exist: status 1, one line ($(cat "$X11_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$X11_TMP/err') -eq 1 ]"

# --- the real XScreenSaver, as a normal user
if ! command -v xscreensaver >/dev/null || ! command -v xscreensaver-command >/dev/null; then
    x11_fail "xscreensaver is not installed (scripts/install-deps.sh test)"
elif [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
    x11_fail "making a user for xscreensaver needs root"
else
    as_root=""; [ "$(id -u)" -ne 0 ] && as_root="sudo -n"
    user=bwsaver
    id "$user" >/dev/null 2>&1 || $as_root useradd --create-home --shell /bin/sh "$user" || x11_die "useradd failed"
    home=$(getent passwd "$user" | cut -d: -f6)
    chmod 755 "$X11_TMP"
    cp "$X11_BIN" "$X11_TMP/brinewhistle"
    chmod 755 "$X11_TMP/brinewhistle"
    cat >"$X11_TMP/xscreensaver" <<EOT
mode: one
selected: 0
lock: False
fade: False
unfade: False
splash: False
timeout: 0:30:00
programs: "Brinewhistle" $X11_TMP/brinewhistle --root --font "DejaVu Sans:bold" \n
EOT
    $as_root install -o "$user" -m 644 "$X11_TMP/xscreensaver" "$home/.xscreensaver"
    as_user() { $as_root runuser -u "$user" -- env DISPLAY="$DISPLAY" HOME="$home" "$@"; }
    as_user xscreensaver --no-splash >"$X11_TMP/xscreensaver.log" 2>&1 &
    SAVER_PID=$!
    X11_PIDS+=("$SAVER_PID")
    x11_wait_until 10 as_user xscreensaver-command -version >/dev/null 2>&1 || x11_fail "xscreensaver did not come up"
    hack_pids() { pgrep -u "$user" -f "$X11_TMP/brinewhistle" || true; }
    as_user xscreensaver-command -activate >/dev/null 2>&1
    if x11_wait_until 15 x11_water_in 1920x120+0+80 1500; then x11_pass "xscreensaver-command -activate: the aquarium on screen"
    else x11_fail "xscreensaver-command -activate: no water lines (log: $(tail -5 "$X11_TMP/xscreensaver.log"))"; fi
    x11_check "the hack runs as $user" test -n "$(hack_pids)"
    as_user xscreensaver-command -deactivate >/dev/null 2>&1
    no_hack() { [ -z "$(hack_pids)" ]; }
    x11_check "xscreensaver-command -deactivate: no hack process left" x11_wait_until 5 no_hack
    as_user xscreensaver-command -exit >/dev/null 2>&1
    x11_wait_until 5 x11_gone "$SAVER_PID" || kill "$SAVER_PID" 2>/dev/null
fi

echo
if [ "$X11_FAILURES" -eq 0 ]; then echo "x11 hack: all checks passed"; else echo "x11 hack: $X11_FAILURES checks failed"; fi
[ "$X11_FAILURES" -eq 0 ]
