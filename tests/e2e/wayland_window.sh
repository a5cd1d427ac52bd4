#!/usr/bin/env bash
# End-to-end checks of --window on Wayland under sway headless: an xdg toplevel with
# app_id and title "brinewhistle" that follows a resize, does no work while it sits on
# another workspace and picks up where it was when shown again, and ends with status 0
# when the compositor closes it or SIGTERM comes.
# Usage: tests/e2e/wayland_window.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
wl_start_sway

# The window as sway's tree shows it: "app_id title pid WxH", or nothing.
window_node() {
    swaymsg -t get_tree -r | python3 -c 'import json, sys
def walk(node):
    if node.get("app_id") is not None:
        r = node["rect"]
        print(node["app_id"], node.get("name"), node.get("pid"), "%dx%d" % (r["width"], r["height"]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

wl_start --window --seed 2
mapped() { NODE=$(window_node); [ -n "$NODE" ]; }
if wl_wait_alive 10 mapped && wl_wait_alive 10 wl_water_on HEADLESS-1; then
    wl_log "sway's tree: $NODE"
    read -r app title pid size <<<"$NODE"
    wl_check "app_id brinewhistle ($app)" [ "$app" = brinewhistle ]
    wl_check "title brinewhistle ($title)" [ "$title" = brinewhistle ]
    wl_check "the window is our process ($pid)" [ "$pid" = "$PID" ]
    wl_check "tiled, it fills the output ($size)" [ "$size" = 1280x720 ]

    # Floating at 640x400: the configure reaches it and the picture follows.
    swaymsg "[app_id=\"brinewhistle\"] floating enable, resize set 640 400, move position 0 0" >/dev/null
    resized() { mapped && [ "$(awk '{print $4}' <<<"$NODE")" = 640x400 ]; }
    wl_check "resizable: floating at 640x400" wl_wait_until 5 resized
    water_in_window() {
        wl_shot HEADLESS-1 "$WL_TMP/float.ppm" &&
            [ "$(wl_measure count "$WL_TMP/float.ppm" $WL_WATER 0 0 640 300)" -ge 100 ] &&
            [ "$(wl_measure count "$WL_TMP/float.ppm" $WL_WATER 640 0 640 720)" -eq 0 ]
    }
    wl_check "the water fills the 640x400 window and nothing beyond it" wl_wait_until 5 water_in_window

    # Another workspace: no frame callbacks, so no ticks and no drawing.
    visible=$(wl_wakeups_over "$PID" 2)
    swaymsg workspace 2 >/dev/null
    wl_wait_quiet "$PID" 5
    hidden_wakeups=$(wl_wakeups_over "$PID" 2)
    hidden=$(wl_cpu_over "$PID" 10)
    wl_log "on another workspace: $hidden ticks of CPU in 10 s; wake-ups in 2 s: $hidden_wakeups hidden, $visible visible"
    wl_check "on another workspace it does no work ($hidden ticks of 10 ms in 10 s)" [ "$hidden" -le 1 ]
    wl_check "nor wakes up ($hidden_wakeups times in 2 s, $visible while visible)" \
        sh -c "[ $hidden_wakeups -le 2 ] && [ $visible -ge 10 ]"
    swaymsg workspace 1 >/dev/null
    wl_check "back on its workspace: the water is drawn again" wl_wait_until 5 water_in_window
    wl_check "and it wakes up again" [ "$(wl_wakeups_over "$PID" 1)" -ge 5 ]

    swaymsg '[app_id="brinewhistle"] kill' >/dev/null
    wl_expect_ended "closed by the compositor" 3
else
    wl_fail "--window: no window with water within 10 s ($NODE, $WL_LAST_COUNTS): $(wl_said | head -c 300)"
    wl_end
fi

wl_start --window
if wl_wait_alive 10 mapped; then
    kill -TERM "$PID"
    wl_expect_ended "--window: SIGTERM" 3
else
    wl_fail "--window: no window: $(wl_said | head -c 300)"; wl_end
fi

# Forced to X11 with no X display: one line, status 1.
"$WL_BIN" --window --display-server x11 >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
wl_check "--display-server x11 without DISPLAY: status 1, one line ($(head -1 "$WL_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"
# Forced to Wayland with no compositor there: one line, status 1.
WAYLAND_DISPLAY=bw-nothing-here "$WL_BIN" --window --display-server wayland >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
wl_check "--display-server wayland without a compositor: status 1, one line ($(head -1 "$WL_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"

# Neither answers: the reason of each, Wayland's first, status 1.
WAYLAND_DISPLAY=bw-nothing-here DISPLAY=:97.0 "$WL_BIN" --window >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
both_said() {
    [ "$status" -eq 1 ] && [ "$(wc -l <"$WL_TMP/err")" -eq 2 ] &&
        head -1 "$WL_TMP/err" | grep -q "Wayland display 'bw-nothing-here'" && tail -1 "$WL_TMP/err" | grep -q "X display ':97.0'"
}
wl_check "no compositor and no X display: both reasons, status $status ($(tr '\n' '|' <"$WL_TMP/err"))" both_said

wl_summary "wayland window"
