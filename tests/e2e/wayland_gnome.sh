#!/usr/bin/env bash
# End-to-end checks under GNOME's compositor, mutter, headless: no layer-shell there, no
# server-side decorations, no screenshots and no virtual input. So the protocol trace
# (WAYLAND_DEBUG=1) shows that --fullscreen and --window get their configure, draw
# frames, with a frame callback answered now and then (which a surface that is shown
# asks for twice a second), and end on SIGTERM with status 0, and that --wallpaper says
# in one line that it needs a background layer. The idle saver waits on GNOME's idle
# monitor there (mutter has no ext-idle-notify): its watch fires and the saver shows; an
# "idle" inhibitor of GNOME's session manager (a stand-in on the same bus) holds it back
# until it goes; --lock says in one line to use GNOME's own lock (with --idle it goes on
# and the saver shows).
# Usage: tests/e2e/wayland_gnome.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
wl_start_mutter

for mode in --fullscreen --window; do
    WAYLAND_DEBUG=1 wl_start "$mode" --seed 8
    # The configure with a size, and the program's answer to it.
    configured() { wl_trace_has 'xdg_toplevel@[0-9]+\.configure\([1-9][0-9]*, [1-9][0-9]*' &&
                   wl_trace_has '-> xdg_surface@[0-9]+\.ack_configure'; }
    # Drawn, and still drawing after frame callbacks: one left unanswered would hold it.
    frames() { [ "$(wl_trace_count '-> wl_surface@[0-9]+\.attach')" -ge "$1" ] &&
               [ "$(wl_trace_count 'wl_callback@[0-9]+\.done')" -ge 5 ]; }
    if wl_wait_alive 10 configured; then
        size=$(wl_trace | grep -o -E 'xdg_toplevel@[0-9]+\.configure\([0-9]+, [0-9]+' | grep -v '(0, 0' | tail -1 | sed 's/.*(//')
        wl_pass "$mode: configured ($size) and acknowledged"
        [ "$mode" = --fullscreen ] && wl_check "--fullscreen: the virtual monitor's 1280x720" [ "$size" = "1280, 720" ]
        if wl_wait_alive 10 frames 20; then
            wl_pass "$mode: $(wl_trace_count '-> wl_surface@[0-9]+\.attach') buffers attached, $(wl_trace_count '-> wl_surface@[0-9]+\.damage_buffer') damaged, $(wl_trace_count 'wl_callback@[0-9]+\.done') frames done"
        else
            wl_fail "$mode: only $(wl_trace_count '-> wl_surface@[0-9]+\.attach') buffers attached and $(wl_trace_count 'wl_callback@[0-9]+\.done') frames done in 10 s"
        fi
        wl_check "$mode: buffers from shared memory" wl_trace_has '-> wl_shm@[0-9]+\.create_pool'
        # mutter draws no frames around windows: libdecor's plugin adds its own surfaces.
        [ "$mode" = --window ] && wl_check "--window: a frame of its own (libdecor's subsurfaces)" \
            wl_trace_has '-> wl_subcompositor@[0-9]+\.get_subsurface'
        kill -TERM "$PID"
        wl_expect_ended "$mode: SIGTERM" 3
    else
        wl_fail "$mode: no configure within 10 s: $(wl_said | head -c 300)"
        wl_end
    fi
done

# --- the idle saver, on mutter's session bus, which lets in its own user only
GN_BUS=$(cat "$WL_MUTTER_RUN/bus")
as_bus_user=(setpriv --reuid="$WL_USER" --regid="$WL_GROUP" --clear-groups env DBUS_SESSION_BUS_ADDRESS="$GN_BUS"
    HOME="$WL_MUTTER_RUN")
gn_start_idle() {  # ARGS...: the program itself is $PID (setpriv and env execute it)
    WAYLAND_DEBUG=1 "${as_bus_user[@]}" "$WL_BIN" "$@" >"$WL_TMP/out" 2>"$WL_TMP/err" &
    PID=$!
    WL_PIDS+=("$PID")
}
shown() { wl_trace_has 'xdg_toplevel@[0-9]+\.configure\([1-9][0-9]*, [1-9][0-9]*' && [ "$(wl_trace_count 'wl_callback@[0-9]+\.done')" -ge 3 ]; }
no_surface() { wl_trace_lacks '-> xdg_surface@[0-9]+\.get_toplevel\('; }
gn_start_idle --idle 2 --seed 8
wl_check "--idle: GNOME's idle watch fires and the saver shows, full screen, drawing" wl_wait_alive 20 shown
kill -TERM "$PID"
wl_expect_ended "--idle: SIGTERM while it shows" 3

# The stand-in session manager, as the bus's user, with the system's GObject bindings.
mkfifo "$WL_TMP/inhibitor.in"
"${as_bus_user[@]}" /usr/bin/python3 "$WL_LIB_DIR/gnome_session_inhibitor.py" "$GN_BUS" <"$WL_TMP/inhibitor.in" \
    >"$WL_TMP/inhibitor.out" 2>&1 &
WL_PIDS+=("$!")
exec {gn_hold}>"$WL_TMP/inhibitor.in"
inhibitor_ready() { grep -q '^ready$' "$WL_TMP/inhibitor.out"; }
if wl_wait_until 10 inhibitor_ready; then
    # Not handed to the program: it would keep the stand-in's input open.
    gn_start_idle --idle 2 --seed 8 {gn_hold}>&-
    sleep 3
    wakeups=$(wl_wakeups_over "$PID" 3)
    wl_expect_running "--idle: held back by GNOME's session inhibitor"
    held_back() { no_surface && [ "$wakeups" -eq 0 ]; }
    wl_check "--idle: no window for three times the idle time, and $wakeups wake-ups in the last 3 s" held_back
    echo release >&"$gn_hold"
    wl_check "--idle: once the inhibitor goes, the saver shows" wl_wait_alive 20 shown
    kill -TERM "$PID"
    wl_expect_ended "--idle: SIGTERM after the inhibitor" 3
else
    wl_fail "the stand-in session manager did not start: $(head -c 300 "$WL_TMP/inhibitor.out")"
fi
exec {gn_hold}>&-

"$WL_BIN" --lock >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
wl_check "--lock: status 2 and one line ($(head -1 "$WL_TMP/err"))" \
    sh -c "[ $status -eq 2 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ] && grep -q \"desktop's own lock\" '$WL_TMP/err'"
# With --idle it goes on, under GNOME's own lock; it draws (ten wake-ups a second) though
# it writes no trace, which --lock turns off.
"${as_bus_user[@]}" "$WL_BIN" --idle 2 --lock --seed 8 >"$WL_TMP/out" 2>"$WL_TMP/err" &
PID=$!
WL_PIDS+=("$PID")
said_lock() { head -1 "$WL_TMP/err" | grep -q 'loginctl lock-session'; }
drawing() { [ "$(wl_wakeups_over "$PID" 1)" -ge 5 ]; }
lock_line_then_saver() { wl_wait_alive 5 said_lock && wl_wait_alive 20 drawing; }
wl_check "--idle --lock: one line on the desktop's own lock, and the saver shows" lock_line_then_saver
kill -TERM "$PID"
# (It says more here, where no logind answers its lock: the status is the point.)
status=
wl_wait_gone "$PID" 5 >/dev/null && { wait "$PID"; status=$?; }
wl_check "--idle --lock: SIGTERM ends it with status ${status:-(still running)}" [ "$status" = 0 ]
wl_end

"$WL_BIN" --wallpaper >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
wl_check "--wallpaper: status 1 and one line ($(head -1 "$WL_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"

wl_summary "wayland gnome"
