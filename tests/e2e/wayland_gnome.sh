#!/usr/bin/env bash
# End-to-end checks under GNOME's compositor, mutter, headless: no layer-shell there, no
# server-side decorations, no screenshots and no virtual input. So the protocol trace
# (WAYLAND_DEBUG=1) shows that --fullscreen and --window get their configure, draw
# frames, with a frame callback answered now and then (which a surface that is shown
# asks for twice a second), and end on SIGTERM with status 0, and that --wallpaper says
# in one line that it needs a background layer.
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

"$WL_BIN" --wallpaper >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
wl_check "--wallpaper: status 1 and one line ($(head -1 "$WL_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"

wl_summary "wayland gnome"
