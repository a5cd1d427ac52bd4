#!/usr/bin/env bash
# End-to-end checks of --wallpaper on Wayland under sway headless: a background surface on
# every output that takes no keys and no clicks, stays under a fullscreen window (and does
# no work while that window hides it), runs on a connection handed over in WAYLAND_SOCKET
# as a lock screen's plugin host gives one, and ends on SIGTERM and SIGINT with status 0.
# Usage: tests/e2e/wayland_wallpaper.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
wl_start_sway
wl_start_pointer
wl_pointer_at 640 360
second=$(wl_add_output 1280x720) && swaymsg output "$second" position 1280 0 >/dev/null

both_watered() { wl_water_on HEADLESS-1 && wl_water_on "$second"; }

# --- every output; keys and clicks are not for it
WAYLAND_DEBUG=1 wl_start --wallpaper --seed 5
if wl_wait_alive 10 both_watered; then
    wl_pass "--wallpaper: water on HEADLESS-1 and $second"
    wtype -k x
    wtype -k Escape
    wl_pointer click 1
    wl_pointer click 3
    wl_pointer move 200 100
    sleep 1
    wl_expect_running "--wallpaper after keys, clicks and a long pointer move"
    # The protocol trace: the compositor sent it no key and no pointer event.
    wl_check "no keyboard focus came to it" wl_trace_lacks 'wl_keyboard@[0-9]+\.(enter|key)\('
    wl_check "no pointer entered it (its input region is empty)" \
        wl_trace_lacks 'wl_pointer@[0-9]+\.(enter|button)\('
    wl_check "it is on the background layer" wl_trace_has 'zwlr_layer_shell_v1@[0-9]+\.get_layer_surface\(.*, 0, "'
    kill -TERM "$PID"
    wl_expect_ended "--wallpaper: SIGTERM" 3
else
    wl_fail "--wallpaper: no water on both outputs within 10 s ($WL_LAST_COUNTS): $(wl_said | head -c 300)"
    wl_end
fi

# --- through WAYLAND_SOCKET, the way a lock screen's plugin host starts it
wl_start_via_socket() {
    python3 "$WL_LIB_DIR/wayland_socket.py" "$WL_BIN" "$@" >"$WL_TMP/out" 2>"$WL_TMP/err" &
    PID=$!
    WL_PIDS+=("$PID")
}
wl_start_via_socket --wallpaper --seed 6
if wl_wait_alive 10 both_watered; then
    wl_pass "--wallpaper on WAYLAND_SOCKET alone: water on both outputs"
    kill -INT "$PID"
    wl_expect_ended "--wallpaper on WAYLAND_SOCKET: SIGINT" 3
else
    wl_fail "--wallpaper on WAYLAND_SOCKET: no water on both outputs ($WL_LAST_COUNTS): $(wl_said | head -c 300)"
    wl_end
fi

# --- under a fullscreen window: a window of ours without water covers the output, and
# the wallpaper under it gets no frames, so it does no work. A compositor of one output,
# since sway 1.7 cannot take a headless output away.
wl_stop_sway
wl_start_sway
wl_start --wallpaper --seed 7
if wl_wait_alive 10 wl_water_on HEADLESS-1; then
    WALLPAPER=$PID
    visible=$(wl_wakeups_over "$WALLPAPER" 2)
    wl_start --window --no-water
    WINDOW=$PID
    app_mapped() { swaymsg -t get_tree | grep -q '"app_id": "brinewhistle"'; }
    if wl_wait_until 5 app_mapped; then
        swaymsg '[app_id="brinewhistle"] fullscreen enable' >/dev/null
        wl_check "a fullscreen window without water covers the wallpaper" wl_wait_until 5 wl_no_water_lines_on HEADLESS-1
        wl_wait_quiet "$WALLPAPER" 5
        hidden_wakeups=$(wl_wakeups_over "$WALLPAPER" 2)
        hidden=$(wl_cpu_over "$WALLPAPER" 5)
        wl_log "wallpaper under the fullscreen window: $hidden ticks of CPU in 5 s; wake-ups in 2 s: $hidden_wakeups hidden, $visible visible"
        wl_check "the wallpaper under a fullscreen window does no work ($hidden ticks of 10 ms in 5 s)" [ "$hidden" -le 1 ]
        wl_check "nor wakes up ($hidden_wakeups times in 2 s, $visible while visible)" \
            sh -c "[ $hidden_wakeups -le 2 ] && [ $visible -ge 10 ]"
        swaymsg '[app_id="brinewhistle"] kill' >/dev/null
        PID=$WINDOW
        wl_expect_ended "the window closed" 3
        PID=$WALLPAPER
        wl_check "the window gone: the wallpaper shows again" wl_wait_until 5 wl_water_on HEADLESS-1
    else
        wl_fail "the --window over the wallpaper never mapped: $(wl_said | head -c 300)"
        wl_end
        PID=$WALLPAPER
    fi
    kill -TERM "$PID"
    wl_expect_ended "--wallpaper: SIGTERM" 3
else
    wl_fail "--wallpaper alone: no water: $(wl_said | head -c 300)"
    wl_end
fi

# --- without layer-shell there is no background layer: one line, status 1
BW_TEST_NO_LAYER_SHELL=1 "$WL_BIN" --wallpaper >"$WL_TMP/out" 2>"$WL_TMP/err" &
PID=$!
if took=$(wl_wait_gone "$PID" 5); then
    wait "$PID"; status=$?
    wl_check "--wallpaper without layer-shell: status 1 and one line ($(head -1 "$WL_TMP/err"))" \
        sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"
else
    wl_fail "--wallpaper without layer-shell: still running"; wl_end
fi

wl_summary "wayland wallpaper"
