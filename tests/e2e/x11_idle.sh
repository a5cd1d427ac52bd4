#!/usr/bin/env bash
# The idle saver (--idle SECONDS) on an X display, under Xvfb, which has the
# MIT-SCREEN-SAVER extension: the server's screen-saver timeout is set to SECONDS while it
# runs and put back after; its notice brings the saver, full screen; input resets the
# count; a key ends the saver and the watch goes on; another client's XScreenSaverSuspend
# (x11_suspend, as a video player) holds it off, with not one wake-up meanwhile; SIGTERM
# ends it with status 0. Without the extension it says so in one line (status 1); --lock
# says to use the desktop's own lock (status 2 alone; with --idle it goes on).
# Usage: tests/e2e/x11_idle.sh path/to/brinewhistle
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}"
command -v xset >/dev/null || x11_die "missing xset (x11-xserver-utils)"
gcc -O1 -o "$X11_TMP/x11_suspend" "$(dirname "$0")/x11_suspend.c" -lX11 -lXss || x11_die "could not build x11_suspend"

wakeups() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
wakeups_over() {  # PID SECONDS
    local before; before=$(wakeups "$1"); sleep "$2"; echo $(($(wakeups "$1") - before))
}
saver_timeout() { xset q | awk '/timeout:/ {print $2; exit}'; }
saver_shown() { xdotool search --onlyvisible --name '^brinewhistle$' >/dev/null 2>&1; }
saver_gone() { ! saver_shown; }
start() {  # ARGS...
    "$X11_BIN" "$@" >"$X11_TMP/out" 2>"$X11_TMP/err" &
    PID=$!
    X11_PIDS+=("$PID")
}
alive_and() { kill -0 "$PID" 2>/dev/null && "$@"; }

# --- the notice brings the saver; a key ends it and the watch goes on
before=$(saver_timeout)
xdotool mousemove 400 300
start --idle 2 --seed 3
x11_check "--idle 2: the server's screen-saver timeout is 2 s while it runs (it was $before)" \
    x11_wait_until 5 sh -c '[ "$(xset q | awk "/timeout:/ {print \$2; exit}")" = 2 ]'
if x11_wait_until 10 alive_and saver_shown && x11_wait_until 5 x11_water_in 1280x200+0+60 500; then
    x11_pass "--idle: after 2 s without input, the saver over the screen, with water"
    xdotool key x
    x11_check "a key ends the saver, and the program waits on" x11_wait_until 5 alive_and saver_gone
    x11_check "after 2 s more without input it shows again" x11_wait_until 10 alive_and saver_shown
else
    x11_fail "--idle: no saver within 10 s: $(head -c 300 "$X11_TMP/err")"
fi
kill -TERM "$PID"
x11_expect_ended "--idle: SIGTERM while the saver shows" 3
x11_check "the server's timeout is put back ($(saver_timeout))" [ "$(saver_timeout)" = "$before" ]

# --- input resets the count: moves every second keep it away, then it comes
start --idle 3
for step in 1 2 3 4 5 6 7; do
    xdotool mousemove $((400 + step * 10)) 300
    sleep 1
done
x11_check "--idle 3: moves every second for 7 s keep the saver away" alive_and saver_gone
x11_check "once the moves stop, the saver shows" x11_wait_until 10 alive_and saver_shown
kill -TERM "$PID"
x11_expect_ended "--idle: SIGTERM after the moves" 3

# --- another client suspends the server's screen saver
rm -f "$X11_TMP/suspend.in"
mkfifo "$X11_TMP/suspend.in"
"$X11_TMP/x11_suspend" <"$X11_TMP/suspend.in" >"$X11_TMP/suspend.out" 2>&1 &
X11_PIDS+=("$!")
exec {hold}>"$X11_TMP/suspend.in"
suspended() { grep -q '^ready$' "$X11_TMP/suspend.out"; }
if x11_wait_until 5 suspended; then
    # Not handed to the program: it would keep the suspending client's input open.
    start --idle 2 {hold}>&-
    sleep 3
    idle=$(wakeups_over "$PID" 3)
    x11_check "XScreenSaverSuspend holds the saver off for three times the idle time, $idle wake-ups in the last 3 s" \
        sh -c "kill -0 $PID && ! xdotool search --onlyvisible --name '^brinewhistle\$' >/dev/null 2>&1 && [ $idle -eq 0 ]"
    exec {hold}>&-
    x11_check "once the suspension is lifted, the saver shows" x11_wait_until 10 alive_and saver_shown
    kill -TERM "$PID"
    x11_expect_ended "--idle: SIGTERM after the suspension" 3
else
    x11_fail "x11_suspend did not start: $(head -c 200 "$X11_TMP/suspend.out")"
    exec {hold}>&-
fi

# --- no session lock on X11
"$X11_BIN" --lock >"$X11_TMP/out" 2>"$X11_TMP/err"
status=$?
x11_check "--lock: status 2 and one line ($(head -1 "$X11_TMP/err"))" \
    sh -c "[ $status -eq 2 ] && [ \$(wc -l <'$X11_TMP/err') -eq 1 ] && grep -q \"desktop's own lock\" '$X11_TMP/err'"
start --idle 1 --lock
said_lock() { grep -q 'loginctl lock-session' "$X11_TMP/err"; }
x11_check "--idle --lock: one line on the desktop's own lock, and the saver shows" \
    x11_wait_until 10 alive_and saver_shown
x11_check "--idle --lock: the line names loginctl lock-session ($(head -1 "$X11_TMP/err"))" said_lock
kill -TERM "$PID"
x11_wait_gone "$PID" 3 >/dev/null
wait "$PID"
x11_check "--idle --lock: SIGTERM ends it with status $?" [ $? -eq 0 ]

# --- a server without the extension
kill "$X11_XVFB_PID"
wait "$X11_XVFB_PID" 2>/dev/null
x11_start_xvfb -extension MIT-SCREEN-SAVER
"$X11_BIN" --idle 2 >"$X11_TMP/out" 2>"$X11_TMP/err"
status=$?
x11_check "no MIT-SCREEN-SAVER: status $status and one line ($(head -1 "$X11_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$X11_TMP/err') -eq 1 ] && grep -q MIT-SCREEN-SAVER '$X11_TMP/err'"

echo "x11 idle: $X11_FAILURES failure(s)"
[ "$X11_FAILURES" -eq 0 ]
