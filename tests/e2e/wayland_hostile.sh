#!/usr/bin/env bash
# End-to-end checks of what a compositor may do at any time, which a desktop does now and
# then and a test compositor only when made to: every output unplugged and one plugged in
# again (a laptop's lid), under a sway nested in another whose windows are its outputs;
# through a proxy of our own between the program and sway (wayland_proxy.py): a layer
# surface closed, a keymap stated larger than its file, a mode near the largest 32-bit
# size with a 0x0 configure; signals other than SIGTERM and SIGINT; a WAYLAND_SOCKET that
# is no socket; and several 8K outputs within the one memory ceiling of the whole process.
# Usage: tests/e2e/wayland_hostile.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
wl_start_sway
PARENT_RUN=$XDG_RUNTIME_DIR
PARENT_SWAYSOCK=$SWAYSOCK

# --- a sway whose outputs are windows of the first one: they can really be unplugged
# (headless outputs cannot) by closing their windows, and plugged in with create_output.
start_nested_sway() {  # OUTPUTS
    local config="$WL_TMP/nested.config"
    printf 'xwayland disable\ndefault_border none\nfocus_follows_mouse no\n' >"$config"
    chmod 644 "$config"
    NESTED_STARTS=$((${NESTED_STARTS:-0} + 1))
    NESTED_RUN=$(wl_runtime_dir "nested-run-$NESTED_STARTS") || wl_die "no runtime folder"
    # The nested sway is a client of the first: it reaches it by the socket's full path.
    chmod 755 "$PARENT_RUN"
    setsid env -i PATH=/usr/bin:/bin HOME="$NESTED_RUN" XDG_RUNTIME_DIR="$NESTED_RUN" \
        WAYLAND_DISPLAY="$PARENT_RUN/wayland-1" WLR_BACKENDS=wayland WLR_RENDERER=pixman WLR_WL_OUTPUTS="$1" \
        WLR_LIBINPUT_NO_DEVICES=1 setpriv --reuid=nobody --regid=nogroup --clear-groups \
        sway -c "$config" >"$WL_TMP/nested.log" 2>&1 &
    NESTED_PID=$!
    WL_GROUPS+=("$NESTED_PID")
    nested_ready() {
        local socket
        socket=$(ls "$NESTED_RUN"/sway-ipc.*.sock 2>/dev/null | head -1)
        [ -n "$socket" ] && [ -S "$NESTED_RUN/wayland-1" ] &&
            [ "$(SWAYSOCK=$socket nested_outputs | wc -l)" -eq "$1" ] && NESTED_SWAYSOCK=$socket
    }
    wl_wait_until 10 nested_ready "$1" || { tail -5 "$WL_TMP/nested.log" >&2; wl_die "the nested sway did not start"; }
}
nested_outputs() { SWAYSOCK=${SWAYSOCK:-$NESTED_SWAYSOCK} wl_outputs; }
in_nested() { XDG_RUNTIME_DIR=$NESTED_RUN WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$NESTED_SWAYSOCK "$@"; }
unplug() {  # OUTPUT: closes its window in the first sway
    SWAYSOCK=$PARENT_SWAYSOCK swaymsg "[title=\"wlroots - $1\"] kill" >/dev/null
    gone() { ! SWAYSOCK=$NESTED_SWAYSOCK nested_outputs | grep -qx "$1"; }
    wl_wait_until 5 gone "$1"
}

nested_pair() { SWAYSOCK=$NESTED_SWAYSOCK nested_outputs | tr '\n' ' '; }
# sway 1.10 and later crash when an output comes back after a layer surface that had the
# keyboard to itself lost the last one (a compositor fault: the window and the wallpaper,
# which take no keys, are spared). There the program must still end by itself on the lost
# connection, and the next round gets a new nested sway.
SWAY_VERSION=$(sway --version 2>/dev/null | awk '{print $3}')
sway_before_1_10() { [ "$(printf '%s\n1.10\n' "${SWAY_VERSION%%-*}" | sort -V | head -1)" != 1.10 ]; }
for mode in --fullscreen --wallpaper; do
    start_nested_sway 2
    read -r out1 out2 < <(nested_pair)
    in_nested wl_start "$mode" --seed 4
    if in_nested wl_wait_alive 10 wl_water_on "$out1" && in_nested wl_wait_alive 10 wl_water_on "$out2"; then
        wl_pass "$mode: water on both nested outputs, $out1 and $out2"
        for output in $out1 $out2; do unplug "$output" || wl_fail "could not unplug $output"; done
        sleep 1
        idle=$(wl_wakeups_over "$PID" 2)
        wl_expect_running "$mode: every output unplugged"
        wl_check "$mode: with no output it waits without waking ($idle wake-ups in 2 s)" [ "$idle" -le 1 ]
        SWAYSOCK=$NESTED_SWAYSOCK timeout 5 swaymsg create_output >/dev/null 2>&1
        plugged() { NEW=$(SWAYSOCK=$NESTED_SWAYSOCK nested_outputs 2>/dev/null | head -1); [ -n "$NEW" ]; }
        if wl_wait_until 5 plugged && in_nested wl_wait_alive 10 wl_water_on "$NEW"; then
            wl_pass "$mode: the output plugged in again, $NEW, gets water ($WL_LAST_COUNTS)"
            kill -TERM "$PID"
            wl_expect_ended "$mode: SIGTERM after the lid" 3
        elif wl_gone "$NESTED_PID" && [ "$mode" = --fullscreen ] && ! sway_before_1_10; then
            wl_log "known: the nested sway $SWAY_VERSION crashed as the output came back (a sway fault)"
            if took=$(wl_wait_gone "$PID" 3); then
                wait "$PID"; status=$?
                ended_on_lost_connection() { [ "$status" -eq 1 ] && wl_said | grep -q 'lost the connection'; }
                wl_check "$mode: the compositor gone, it ends by itself in $took s with status 1 ($(wl_said | head -1))" \
                    ended_on_lost_connection
            else
                wl_fail "$mode: still running 3 s after the compositor crashed"; wl_end
            fi
        else
            wl_fail "$mode: no water on the output plugged in again (${NEW:-none}): $(wl_said | head -c 300)"
            wl_end
        fi
    else
        wl_fail "$mode: no water on the nested outputs: $(wl_said | head -c 300)"
        wl_end
    fi
    kill -TERM -- "-$NESTED_PID" 2>/dev/null
    wl_wait_gone "$NESTED_PID" 3 >/dev/null || kill -KILL -- "-$NESTED_PID" 2>/dev/null
done

# --- through the proxy
PROXY_SOCKET="$WL_TMP/proxy.sock"
start_proxy() {  # PROXY_OPTIONS...: the program then connects through it
    stop_proxy
    coproc PROXY_CO { exec python3 "$WL_LIB_DIR/wayland_proxy.py" "$PROXY_SOCKET" "$@" 2>"$WL_TMP/proxy.err"; }
    WL_PIDS+=("$PROXY_CO_PID")
    local answer
    read -r -t 5 answer <&"${PROXY_CO[0]}" && [ "$answer" = ready ] || wl_die "the proxy did not start: $answer"
}
proxy() {  # COMMAND: prints N of its "ok N"
    local answer
    echo "$*" >&"${PROXY_CO[1]}" && read -r -t 5 answer <&"${PROXY_CO[0]}" && [ "${answer%% *}" = ok ] && echo "${answer#ok }"
}
stop_proxy() {
    [ -n "${PROXY_CO_PID:-}" ] || return 0
    kill "$PROXY_CO_PID" 2>/dev/null
    wait "$PROXY_CO_PID" 2>/dev/null
    PROXY_CO_PID=
}
through_proxy() { WAYLAND_DISPLAY=$PROXY_SOCKET "$@"; }

# A layer surface closed while its output stays: made again, on every output, each time.
second=$(wl_add_output 1280x720) && swaymsg output "$second" position 1280 0 >/dev/null
for mode in --fullscreen --wallpaper; do
    start_proxy
    through_proxy wl_start "$mode" --seed 5
    if wl_wait_alive 10 wl_water_on HEADLESS-1 && wl_wait_alive 10 wl_water_on "$second"; then
        for round in 1 2; do
            closed=$(proxy close-layers)
            remade() { [ "$(proxy count zwlr_layer_surface_v1)" = 2 ]; }
            sleep 0.5
            if wl_wait_alive 5 remade && wl_wait_alive 10 wl_water_on HEADLESS-1 && wl_wait_alive 10 wl_water_on "$second"; then
                wl_pass "$mode: $closed layer surfaces closed (round $round): made again, water on both outputs"
            else
                wl_fail "$mode: after the close (round $round): $(proxy count zwlr_layer_surface_v1) layer surfaces; $(wl_said | head -c 300)"
            fi
        done
        kill -TERM "$PID"
        wl_expect_ended "$mode: SIGTERM after the closes" 3
    else
        wl_fail "$mode through the proxy: no water: $(wl_said | head -c 300)"; wl_end
    fi
done
swaymsg output "$second" disable >/dev/null 2>&1

# A keymap stated 100 kB larger than its file: read as far as the file goes.
start_proxy --keymap-extra 100000
through_proxy wl_start --fullscreen
if wl_wait_alive 10 wl_water_on HEADLESS-1; then
    wtype -k x
    wl_expect_ended "a keymap stated larger than its file: a key still ends it" 3
else
    wl_fail "a keymap stated larger than its file: no water: $(wl_said | head -c 300)"; wl_end
fi

# A mode near the largest 32-bit size at scale 2, with a 0x0 configure: the output's part
# within the ceiling is drawn.
swaymsg output HEADLESS-1 scale 2 >/dev/null
start_proxy --mode 2147483647 2147483646 --layer-size 0 0
through_proxy wl_start --fullscreen
if wl_wait_alive 10 wl_water_on HEADLESS-1; then
    wl_expect_running "a mode of 2147483647 pixels at scale 2 with a 0x0 configure: drawn"
    kill -TERM "$PID"
    wl_expect_ended "the huge mode: SIGTERM" 3
else
    wl_fail "the huge mode: no water: $(wl_said | head -c 300)"; wl_end
fi
swaymsg output HEADLESS-1 scale 1 >/dev/null
stop_proxy

# --- signals: SIGTERM and SIGINT put it away with status 0; any other ends it by itself.
for mode in --fullscreen --wallpaper --window; do
    for signal in HUP USR1; do
        number=$(kill -l "$signal")
        wl_start "$mode"
        if wl_wait_alive 10 wl_water_on HEADLESS-1; then
            kill -"$signal" "$PID"
            wl_expect_ended "$mode: SIG$signal ends it as that signal" 3 $((128 + number))
        else
            wl_fail "$mode for SIG$signal: no water: $(wl_said | head -c 300)"; wl_end
        fi
    done
done

# --- a WAYLAND_SOCKET that names no socket (standard error): one line, status 1.
WAYLAND_SOCKET=2 "$WL_BIN" --fullscreen >"$WL_TMP/out" 2>"$WL_TMP/err"
status=$?
wl_check "WAYLAND_SOCKET=2: status 1 and one line ($(head -1 "$WL_TMP/err"))" \
    sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"

# --- three 8K outputs: the buffers of all of them within the one ceiling, each output
# drawn in its top part (its equal share), water on every one.
shared_bytes() {  # PID: the shared memory mapped for buffers
    awk '/memfd:brinewhistle/ {m = 1; next} /^[0-9a-f]+-[0-9a-f]+ / {m = 0} m && /^Size:/ {kb += $2} END {print kb * 1024}' \
        "/proc/$1/smaps" 2>/dev/null
}
swaymsg output HEADLESS-1 mode 7680x4320 >/dev/null
big2=$(wl_add_output 7680x4320) && swaymsg output "$big2" position 7680 0 >/dev/null
big3=$(wl_add_output 7680x4320) && swaymsg output "$big3" position 15360 0 >/dev/null
wl_start --fullscreen --seed 6
ceiling=$((2 * 7680 * 4320 * 4))
peak=0
watch_memory() {
    local now; now=$(shared_bytes "$PID"); [ "${now:-0}" -gt "$peak" ] && peak=$now
    wl_water_on HEADLESS-1 && wl_water_on "$big2" 2>/dev/null
}
if wl_wait_alive 30 watch_memory; then
    for i in 1 2 3 4 5; do now=$(shared_bytes "$PID"); [ "${now:-0}" -gt "$peak" ] && peak=$now; sleep 0.2; done
    wl_log "three 7680x4320 outputs: $peak bytes of buffers at the peak (ceiling $ceiling)"
    wl_check "three 8K outputs: the buffers stay within the ceiling of the whole process ($peak of $ceiling bytes)" \
        [ "$peak" -le "$ceiling" ]
    wl_check "three 8K outputs: water on the third as well" wl_wait_alive 10 wl_water_on "$big3"
    kill -TERM "$PID"
    wl_expect_ended "three 8K outputs: SIGTERM" 5
else
    wl_fail "three 8K outputs: no water: $(wl_said | head -c 300)"; wl_end
fi

wl_summary "wayland hostile"
