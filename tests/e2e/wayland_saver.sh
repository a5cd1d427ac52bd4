#!/usr/bin/env bash
# End-to-end checks of --fullscreen on Wayland under sway headless, through the
# layer-shell protocol: one surface on every output, also on one plugged in while it runs;
# at scale 2 the cells are twice as many pixels and drawn sharp, not doubled; it hides the
# pointer and ends on a key, a click or a pointer move of more than 5 pixels (only on
# Escape with --exit-on-esc) and on SIGTERM with status 0, also as fullscreen xdg
# toplevels (the test switch that ignores layer-shell); and a compositor that goes away
# ends it with one line.
# Usage: tests/e2e/wayland_saver.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
wl_start_sway
wl_start_pointer
# The pointer in the middle of the first output, away from its edges.
wl_pointer_at 640 360

started() {  # ARGS...: starts the program and waits for water on HEADLESS-1
    wl_start "$@"
    wl_wait_alive 10 wl_water_on HEADLESS-1
}

# --- every output: two from the start, one at scale 2; one plugged in while it runs
second=$(wl_add_output 1280x720) && swaymsg output "$second" position 1280 0 scale 2 >/dev/null
third=
pitch1=0
pitch2=0
if started --fullscreen --seed 3; then
    wl_pass "--fullscreen: water on HEADLESS-1 ($WL_LAST_COUNTS)"
    if wl_wait_until 5 wl_water_on "$second"; then wl_pass "water on $second at scale 2 too ($WL_LAST_COUNTS)"
    else wl_fail "no water on $second: $WL_LAST_COUNTS"; fi

    # Cells keep their logical size: twice the pixels at scale 2. And drawn at that size:
    # a picture doubled from scale 1 has every pixel in pairs; ours has fine detail.
    wl_shot HEADLESS-1 "$WL_TMP/scale1.ppm"
    wl_shot "$second" "$WL_TMP/scale2.ppm"
    # (640x360 logical pixels are too few cells for the castle: only the first has it.)
    wl_check "the castle on HEADLESS-1 ($(wl_measure exact "$WL_TMP/scale1.ppm" $WL_CASTLE) pixels of its grey)" \
        wl_castle_in "$WL_TMP/scale1.ppm"
    pitch1=$(wl_measure pitch "$WL_TMP/scale1.ppm" $WL_WATER)
    pitch2=$(wl_measure pitch "$WL_TMP/scale2.ppm" $WL_WATER)
    pairs1=$(wl_measure pairs "$WL_TMP/scale1.ppm")
    pairs2=$(wl_measure pairs "$WL_TMP/scale2.ppm")
    wl_log "water line pitch: scale 1 $pitch1 px, scale 2 $pitch2 px; unlike pixel pairs: scale 1 $pairs1, scale 2 $pairs2 per mille"
    wl_check "scale 1: water lines 14 to 20 pixels apart ($pitch1)" wl_between "$pitch1" 14 20
    wl_check "scale 2: twice as far apart ($pitch2)" wl_between "$pitch2" $((pitch1 * 2 - 1)) $((pitch1 * 2 + 1))
    wl_check "scale 2 is drawn sharp: $pairs2 per mille of lit pixel pairs differ (0 when doubled)" [ "$pairs2" -ge 100 ]

    # The first output turned to scale 2 while it runs: its surface follows.
    swaymsg output HEADLESS-1 scale 2 >/dev/null
    pitch_doubled() {
        wl_shot HEADLESS-1 "$WL_TMP/rescaled.ppm" &&
            [ "$(wl_measure pitch "$WL_TMP/rescaled.ppm" $WL_WATER)" -eq "$pitch2" ] &&
            [ "$(wl_measure pairs "$WL_TMP/rescaled.ppm")" -ge 100 ]
    }
    wl_check "HEADLESS-1 turned to scale 2: its cells follow, sharp" wl_wait_until 10 pitch_doubled
    swaymsg output HEADLESS-1 scale 1 >/dev/null

    # sway 1.7's headless outputs can be added but never removed or turned off ("Cannot
    # disable a headless output"), so only a real desktop shows an output going away.
    third=$(wl_add_output 800x600) && swaymsg output "$third" position 1920 0 >/dev/null
    if wl_wait_until 10 wl_water_on "$third"; then wl_pass "an output plugged in while it runs gets water ($WL_LAST_COUNTS)"
    else wl_fail "no water on the new output $third: $WL_LAST_COUNTS"; fi
    wl_check "the first output still shows water" wl_water_on HEADLESS-1

    kill -TERM "$PID"
    wl_expect_ended "SIGTERM" 3
else
    wl_fail "--fullscreen: no water within 10 s ($WL_LAST_COUNTS): $(head -c 300 "$WL_TMP/err")"
    wl_end
fi

# --- the exit rules, on the layer-shell surfaces and, with the test switch that ignores
# layer-shell, on fullscreen xdg toplevels.
exit_rules() {  # LABEL: the program's environment as the caller set it
    local label=$1 way
    for way in "key x" "key Escape" "click 1" "click 3"; do
        if started --fullscreen; then
            case $way in
                key*) wtype -k "${way#key }" ;;
                click*) wl_pointer "$way" ;;
            esac
            wl_expect_ended "$label: $way" 3
        else
            wl_fail "$label for $way: no water: $(head -c 300 "$WL_TMP/err")"; wl_end
        fi
    done
    if WAYLAND_DEBUG=1 started --fullscreen; then
        wl_pointer move 3 0
        wl_pointer move 2 0
        sleep 1
        wl_expect_running "$label: pointer moves of 3 and 2 pixels"
        # The protocol trace: once the pointer is over it, it takes the pointer's picture away.
        pointer_hidden() { wl_trace_has 'wl_pointer@[0-9]+\.enter\(' && wl_trace_has '-> wl_pointer@[0-9]+\.set_cursor\([0-9]+, nil'; }
        wl_check "$label: the pointer entered and was hidden" pointer_hidden
        wl_pointer move 10 0
        wl_expect_ended "$label: then one of 10 pixels" 3
    else
        wl_fail "$label for the pointer: no water: $(head -c 300 "$WL_TMP/err")"; wl_end
    fi
    if started --fullscreen --exit-on-esc; then
        wtype -k x
        wtype -k Return
        wl_pointer click 1
        wl_pointer move 100 50
        sleep 1
        wl_expect_running "$label --exit-on-esc: keys, a click and a long move"
        wtype -k Escape
        wl_expect_ended "$label --exit-on-esc: Escape" 3
    else
        wl_fail "$label --exit-on-esc: no water: $(head -c 300 "$WL_TMP/err")"; wl_end
    fi
}
wl_pointer_at 640 360
exit_rules "layer-shell"
export BW_TEST_NO_LAYER_SHELL=1
exit_rules "xdg fullscreen"
if started --fullscreen --seed 3; then
    # One fullscreen toplevel per output, each drawn at its output's scale.
    wl_pass "xdg fullscreen: water on HEADLESS-1 ($WL_LAST_COUNTS)"
    if wl_wait_until 5 wl_water_on "$second"; then wl_pass "xdg fullscreen: water on $second ($WL_LAST_COUNTS)"
    else wl_fail "xdg fullscreen: no water on $second: $WL_LAST_COUNTS"; fi
    if wl_wait_until 5 wl_water_on "$third"; then wl_pass "xdg fullscreen: water on $third ($WL_LAST_COUNTS)"
    else wl_fail "xdg fullscreen: no water on $third: $WL_LAST_COUNTS"; fi
    fullscreen_windows() {
        swaymsg -t get_tree -r | python3 -c 'import json, sys
def walk(node):
    found = node.get("app_id") == "brinewhistle" and node.get("fullscreen_mode") == 1
    return found + sum(walk(child) for child in node.get("nodes", []) + node.get("floating_nodes", []))
print(walk(json.load(sys.stdin)))'
    }
    wl_check "xdg fullscreen: sway's tree holds three fullscreen brinewhistle windows ($(fullscreen_windows))" \
        [ "$(fullscreen_windows)" = 3 ]
    wl_shot "$second" "$WL_TMP/xdg2.ppm"
    pitch=$(wl_measure pitch "$WL_TMP/xdg2.ppm" $WL_WATER)
    pairs=$(wl_measure pairs "$WL_TMP/xdg2.ppm")
    wl_check "xdg fullscreen at scale 2: lines $pitch px apart (scale 1: $pitch1), $pairs per mille of pairs unlike" \
        sh -c "[ '$pitch' = '$pitch2' ] && [ '$pairs' -ge 100 ]"
    kill -TERM "$PID"
    wl_expect_ended "xdg fullscreen: SIGTERM" 3
else
    wl_fail "xdg fullscreen: no water: $(head -c 300 "$WL_TMP/err")"; wl_end
fi
unset BW_TEST_NO_LAYER_SHELL

# --- the compositor goes away under it: one line, status 1
if started --fullscreen; then
    wl_stop_sway
    if took=$(wl_wait_gone "$PID" 5); then
        wait "$PID"; status=$?
        wl_check "compositor gone: ended in $took s with status 1 and one line ($(head -1 "$WL_TMP/err"))" \
            sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"
    else
        wl_fail "compositor gone: still running"; wl_end
    fi
else
    wl_fail "no water before the compositor goes: $(head -c 300 "$WL_TMP/err")"; wl_end
fi

wl_summary "wayland saver"
