#!/usr/bin/env bash
# The idle saver (--idle SECONDS) under every compositor here among sway, labwc, KWin and
# cage, each started headless by this script as an unprivileged user:
#   waiting   no surface and not one wake-up: the compositor says when the seat is idle;
#   idle      after SECONDS without input the saver shows on every output (drawing, and
#             water in grim's pictures where the compositor offers screencopy);
#   a key     ends it, and the watch goes on: after SECONDS more it shows again;
#   SIGTERM   while it waits and while it shows: status 0, nothing said;
#   inhibited a window holding an idle inhibitor (wayland_inhibitor, as a video player
#             does) keeps it away; once that window goes, the saver comes;
#   --lock    where the compositor lets no program lock the session: one line, status 2;
#             with --idle one line, and the saver shows all the same.
# A compositor without ext_idle_notifier_v1 (sway 1.7 on Debian 12) is checked for the one
# line and status 1 instead. The session lock itself is wayland_lock.sh's.
# Usage: tests/e2e/wayland_idle.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
. "$(dirname "$0")/wayland_compositors.sh"
wl_setup "${1:-}"
INHIBITOR_BIN=$(dirname "$WL_BIN")/wayland_inhibitor
IDLE=2
ID_TABLE=()

# What the trace says of the saver's surfaces: roles given, roles taken away.
id_roles() { wl_trace_count '-> (zwlr_layer_shell_v1@[0-9]+\.get_layer_surface|xdg_surface@[0-9]+\.get_toplevel)\('; }
id_gone() { wl_trace_count '-> (zwlr_layer_surface_v1|xdg_toplevel)@[0-9]+\.destroy\('; }
id_showing() { [ "$(id_roles)" -gt "$(id_gone)" ]; }
id_showing_twice() { [ "$(id_roles)" -ge $((2 * $(mx_outputs | wc -l))) ] && id_showing; }
id_hidden() { [ "$(id_roles)" -gt 0 ] && [ "$(id_roles)" -eq "$(id_gone)" ]; }
id_check() {  # WHAT COMMAND...
    local what=$1; shift
    if "$@"; then wl_pass "$MX_NAME: $what"; ID_TABLE+=("$MX_NAME | $what | ok")
    else wl_fail "$MX_NAME: $what"; ID_TABLE+=("$MX_NAME | $what | FAIL"); cp "$WL_TMP/err" "$WL_TMP/failed-$WL_FAILURES.err"; fi
}
id_ended() {  # WHAT [STATUS]: $PID ended within 5 s with that status (0), quietly
    local took status said
    if took=$(wl_wait_gone "$PID" 5); then
        wait "$PID"
        status=$?
        said=$(wl_said | head -c 300)
        id_check "$1 (status $status in $took s${said:+, stderr: $said})" [ "$status/$said" = "${2:-0}/" ]
    else
        id_check "$1 (still running after 5 s)" false
        wl_end
    fi
}

cell_no_notifier() {
    "$WL_BIN" --idle 1 >"$WL_TMP/out" 2>"$WL_TMP/err"
    local status=$?
    id_check "no ext_idle_notifier_v1: status $status and one line ($(head -1 "$WL_TMP/err"))" \
        sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ] && grep -q ext_idle_notifier_v1 '$WL_TMP/err'"
}

cell_waiting() {
    mx_start --idle 600
    sleep 1
    local wakeups
    wakeups=$(wl_wakeups_over "$PID" 3)
    id_check "waiting: no surface, $wakeups wake-ups in 3 s" sh -c "[ $(id_roles) -eq 0 ] && [ '$wakeups' -eq 0 ]"
    kill -TERM "$PID"
    id_ended "SIGTERM while it waits"
}

cell_idle() {
    local outputs
    outputs=$(mx_outputs | wc -l)
    mx_start --idle "$IDLE" --seed 3
    if ! wl_wait_alive 20 mx_drawing_on_all 3; then
        id_check "idle: the saver on every output ($(mx_surfaces | tr '\n' ';') $(wl_said | head -c 200))" false
        wl_end
        return
    fi
    id_check "idle after $IDLE s: the saver draws on all $outputs outputs" true
    if mx_has zwlr_screencopy_manager_v1; then
        id_check "grim: water on every output" wl_wait_until 10 mx_water_on_all
    fi
    if [ -n "$MX_KEYS" ]; then
        mx_key x
        id_check "a key ends the saver, and the program waits on" wl_wait_alive 5 id_hidden
        id_check "after $IDLE s more without input it shows again" wl_wait_alive 20 id_showing_twice
    else
        wl_log "--   $MX_NAME: no virtual keyboard or fake input: the key is not tried"
    fi
    kill -TERM "$PID"
    id_ended "SIGTERM while the saver shows"
}

cell_inhibited() {
    if ! mx_has zwp_idle_inhibit_manager_v1; then
        wl_log "--   $MX_NAME: no zwp_idle_inhibit_manager_v1: the inhibitor is not tried"
        return
    fi
    # Its input is a pipe held open here: closing it ends the window (a coprocess
    # would be the second beside the pointer's).
    rm -f "$WL_TMP/inhibitor.in"
    mkfifo "$WL_TMP/inhibitor.in"
    "$INHIBITOR_BIN" <"$WL_TMP/inhibitor.in" >"$WL_TMP/inhibitor.out" 2>&1 &
    local inhibitor=$! hold
    WL_PIDS+=("$inhibitor")
    exec {hold}>"$WL_TMP/inhibitor.in"
    ready() { grep -q '^ready$' "$WL_TMP/inhibitor.out"; }
    if ! wl_wait_until 5 ready; then
        id_check "the inhibitor's window could not be shown: $(head -c 200 "$WL_TMP/inhibitor.out")" false
        exec {hold}>&-
        return
    fi
    # Not handed to the program: it would keep the window's input open.
    mx_start --idle "$IDLE" --seed 3 {hold}>&-
    # Three times the idle time: no saver while the window holds its inhibitor.
    sleep $((3 * IDLE))
    id_check "an idle inhibitor on a window shown keeps the saver away ($(id_roles) surfaces in $((3 * IDLE)) s)" \
        sh -c "[ $(id_roles) -eq 0 ] && kill -0 $PID"
    exec {hold}>&-
    wl_wait_until 3 wl_gone "$inhibitor"
    id_check "once the window goes, the saver shows" wl_wait_alive 20 mx_drawing_on_all 3
    kill -TERM "$PID"
    id_ended "SIGTERM after the inhibitor"
}

cell_lock_refused() {
    mx_has ext_session_lock_manager_v1 && return
    "$WL_BIN" --lock >"$WL_TMP/out" 2>"$WL_TMP/err"
    local status=$?
    id_check "--lock without a session lock: status $status and one line ($(head -1 "$WL_TMP/err"))" \
        sh -c "[ $status -eq 2 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ] && grep -q \"desktop's own lock\" '$WL_TMP/err'"
    mx_has ext_idle_notifier_v1 || return
    # No trace here: --lock turns it off, since it would show the keys typed. That the
    # saver shows is seen by its waking up to draw, ten times a second.
    wl_start --idle "$IDLE" --lock
    said_lock() { head -1 "$WL_TMP/err" | grep -q 'loginctl lock-session'; }
    drawing() { [ "$(wl_wakeups_over "$PID" 1)" -ge 5 ]; }
    lock_line_then_saver() { wl_wait_alive 5 said_lock && wl_wait_alive 20 drawing; }
    id_check "--idle --lock: one line on the desktop's own lock, and the saver shows" lock_line_then_saver
    kill -TERM "$PID"
    local status=
    wl_wait_gone "$PID" 5 >/dev/null && { wait "$PID"; status=$?; }
    id_check "--idle --lock: SIGTERM ends it with status ${status:-(still running)}" [ "$status" = 0 ]
    wl_end
}

compositor_cells() {
    wl_log "     outputs: $(mx_outputs | awk '{printf "%s %dx%d+%d+%d ", $1, $4, $5, $2, $3}'); keys: ${MX_KEYS:-none}"
    cell_lock_refused
    if ! mx_has ext_idle_notifier_v1; then
        cell_no_notifier
        return
    fi
    cell_waiting
    cell_idle
    cell_inhibited
}

for compositor in sway labwc kwin cage; do
    if ! command -v "$(binary_of "$compositor")" >/dev/null; then
        wl_log "== $compositor: not installed here, skipped"
        ID_TABLE+=("$compositor | not installed | skipped")
        continue
    fi
    MX_NAME="$compositor $(version_of "$compositor")"
    MX_SPANS_LAYOUT=0
    wl_log "== $MX_NAME"
    if [ "$compositor" = sway ]; then
        wl_start_sway
        second=$(wl_add_output 1280x720) && swaymsg output "$second" position 1280 0 >/dev/null
        python3 "$WL_LIB_DIR/wayland_socket.py" --globals "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" >"$WL_TMP/globals"
        MX_KEYS=wtype
        compositor_cells
        wl_stop_sway
        continue
    fi
    [ "$compositor" = cage ] && MX_SPANS_LAYOUT=1
    if ! "run_$compositor"; then
        id_check "started headless (log: $(tail -3 "$MX_LOG" | tr '\n' ' ' | head -c 300))" false
        mx_stop
        continue
    fi
    mx_input
    compositor_cells
    mx_stop
done

echo
echo "The idle saver, compositor by compositor:"
printf '  %s\n' "${ID_TABLE[@]}"
wl_summary "wayland idle"
