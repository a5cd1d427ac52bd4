#!/usr/bin/env bash
# The Wayland client under every compositor this machine has among KWin, labwc, weston,
# cage, mutter and sway, each started headless by this script as an unprivileged user:
#   --fullscreen  a surface on every output (two where the compositor makes two headless),
#                 configured at its output's size and drawn in its device pixels; a key,
#                 a click and a pointer move of more than 5 px end it, moves of 3 and 2 px
#                 do not, nor a small move from one output onto the next; the pointer is
#                 hidden over it; SIGTERM ends it with status 0 and nothing on stderr;
#   --window      mapped, configured, drawing frames, the default arrow over it where the
#                 compositor offers cursor shapes, SIGTERM;
#   --wallpaper   on the background layer where layer-shell exists, else one line and
#                 status 1;
#   fractional scales (sway from 1.8, labwc, KWin): the buffer in the output's device
#                 pixels through a viewport, cells of the same physical size, drawn sharp.
# Pictures by grim where the compositor offers screencopy, the protocol trace elsewhere.
# Input where it can be faked: wtype (virtual keyboard) and wayland_pointer (wlr virtual
# pointer) on wlroots compositors, KWin's own fake input (wayland_fake_input.py), mutter's
# remote desktop session on D-Bus (wayland_mutter_input.py); weston has no seat at all
# headless. sway and mutter run only what wayland_saver.sh, wayland_window.sh and
# wayland_gnome.sh do not.
# A compositor that is not installed is skipped with one line.
# Usage: tests/e2e/wayland_matrix.sh path/to/brinewhistle
. "$(dirname "$0")/wayland_lib.sh"
. "$(dirname "$0")/wayland_compositors.sh"
wl_setup "${1:-}"
MX_TABLE=()    # "compositor | mode | what | result", printed at the end
MX_NAME=
MX_STARTED=$(date +%s)

# --- results, kept for the table
mx_row() {  # MODE WHAT RESULT
    MX_TABLE+=("$MX_NAME | $1 | $2 | $3")
}
mx_check() {  # MODE WHAT COMMAND...: passes when the command succeeds
    local mode=$1 what=$2; shift 2
    if "$@"; then wl_pass "$MX_NAME $mode: $what"; mx_row "$mode" "$what" ok
    else
        wl_fail "$MX_NAME $mode: $what"
        mx_row "$mode" "$what" FAIL
        # The program's trace at the failure, for WL_KEEP=1.
        cp "$WL_TMP/err" "$WL_TMP/failed-$WL_FAILURES.err" 2>/dev/null
    fi
}
mx_note() {  # MODE WHAT: a cell that cannot be run here, and why
    wl_log "--   $MX_NAME $1: $2"
    mx_row "$1" "$2" skipped
}
mx_ended() {  # MODE WHAT [STATUS]: $PID ended within 5 s with that status (0) and nothing said
    local took status said
    if took=$(wl_wait_gone "$PID" 5); then
        wait "$PID"
        status=$?
        said=$(wl_said | head -c 300)
        mx_check "$1" "$2 (status $status in $took s${said:+, stderr: $said})" [ "$status/$said" = "${3:-0}/" ]
    else
        mx_check "$1" "$2 (still running after 5 s)" false
        wl_end
    fi
}
mx_running() {  # MODE WHAT
    mx_check "$1" "$2" kill -0 "$PID"
}


# What a surface on an output should be: configured at the output's logical size (cage,
# a kiosk, gives every toplevel the whole layout), its buffer that size in the output's
# device pixels (within a pixel, for a fractional scale's rounding), through a viewport
# exactly when the scale is a fraction. A compositor without fractional scales says the
# next whole scale in wl_output: then the buffer is that many times the logical size,
# and the compositor shrinks it.
mx_check_surface() {  # MODE ROLE NAME X Y W H MW MH SCALE
    local mode=$1 role=$2 name=$3 w=$6 h=$7 mw=$8 mh=$9 line cw ch want got
    line=$(mx_surface_on "$name")
    read -r r _ configure acked buffer destination frames scale120 buffers sizes <<<"$line"
    if [ "$MX_SPANS_LAYOUT" = 1 ]; then
        w=$(mx_outputs | awk '{ r = $2 + $4; if (r > m) m = r } END { print m }')
        h=$(mx_outputs | awk '{ b = $3 + $5; if (b > m) m = b } END { print m }')
    fi
    mx_check "$mode" "$name: a $role surface ($line)" [ "${r:-}" = "$role" ]
    mx_check "$mode" "$name: configured ${configure:-never} for the output's ${w}x${h}, acknowledged ($acked)" \
        [ "${configure:-}/${acked:-}" = "${w}x${h}/yes" ]
    cw=${configure%x*}
    ch=${configure#*x}
    got=${buffer:-0x0}
    if [ $((mw % $6)) -ne 0 ] && ! mx_has wp_fractional_scale_manager_v1; then
        mx_check "$mode" "$name: no fractional scales offered: buffer $got at the whole scale ${10}, no viewport ($destination)" \
            [ "$got/$destination" = "$((cw * ${10}))x$((ch * ${10}))/-" ]
    else
        # Device pixels per logical pixel, as the output's mode and logical size say.
        want=$(awk -v cw="$cw" -v ch="$ch" -v w="$6" -v h="$7" -v mw="$mw" -v mh="$mh" \
            'BEGIN { printf "%d %d", cw * mw / w + 0.5, ch * mh / h + 0.5 }')
        mx_check "$mode" "$name: buffer $got in device pixels (${want/ /x})" \
            awk -v g="$got" -v want="$want" 'BEGIN { split(g, b, "x"); split(want, e, " ");
                exit !(b[1] - e[1] <= 1 && e[1] - b[1] <= 1 && b[2] - e[2] <= 1 && e[2] - b[2] <= 1) }'
    fi
    if [ $((mw % $6)) -ne 0 ] && ! mx_has wp_fractional_scale_manager_v1; then
        :
    elif [ $((mw % $6)) -eq 0 ] && [ $((mh % $7)) -eq 0 ]; then
        mx_check "$mode" "$name: whole scale $((mw / $6)), no viewport destination ($destination)" [ "$destination" = - ]
    else
        mx_check "$mode" "$name: fractional scale ($scale120/120) through a viewport to $destination" \
            [ "$destination" = "$configure" ]
    fi
    [ "$MX_SPANS_LAYOUT" = 1 ] || mx_check "$mode" "$name: frames done ($frames)" [ "${frames:-0}" -ge 3 ]
    [ "${mode#fractional}" = "$mode" ] && mx_check_one_start "$mode" "$name" "$buffers" "$sizes"
}
# A scene is started once for each size it is drawn at: two buffers a size (one shown,
# one drawn into), not two more for a configure that changes nothing.
mx_check_one_start() {  # MODE NAME BUFFERS SIZES
    mx_check "$1" "$2: started once a size drawn ($3 buffers for $4 sizes)" [ "${3:-9}" -le $((2 * ${4:-0})) ]
}

# --- the cells
cell_fullscreen() {
    local want=$1 outputs
    # The pointer placed first: a jump while it runs would end it.
    [ -n "$MX_POINTER" ] && mx_pointer_at 100 100
    mx_start --fullscreen --seed 4
    if ! wl_wait_alive 20 mx_drawing_on_all 3; then
        mx_check --fullscreen "frames on every output: $(mx_surfaces | tr '\n' ';') $(wl_said | head -c 200)" false
        wl_end
        return
    fi
    outputs=$(mx_outputs)
    mx_check --fullscreen "$want outputs ($(awk '{print $1}' <<<"$outputs" | tr '\n' ' '))" [ "$(wc -l <<<"$outputs")" -ge "$want" ]
    local role=toplevel
    mx_has zwlr_layer_shell_v1 && role=layer
    while read -r line; do mx_check_surface --fullscreen $role $line; done <<<"$outputs"
    if mx_has zwlr_screencopy_manager_v1; then
        mx_check --fullscreen "grim: water on every output ($WL_LAST_COUNTS)" wl_wait_until 10 mx_water_on_all
    fi
    if [ "$MX_SPANS_LAYOUT" = 1 ]; then
        # Each toplevel spans the layout; the one on top draws, the one under it waits.
        top_draws() { [ "$(mx_surfaces | awk '{print $7}' | sort -n | tail -1)" -ge 3 ]; }
        mx_check --fullscreen "the toplevel on top draws (frames: $(mx_surfaces | awk '{print $7}' | tr '\n' ' '))" top_draws
    fi
    if [ -n "$MX_POINTER" ]; then
        mx_pointer_over
        hidden() { python3 "$WL_LIB_DIR/wayland_trace.py" cursor "$WL_TMP/err" | grep -q hidden; }
        mx_check --fullscreen "the pointer over it is hidden (a null wl_pointer.set_cursor)" wl_wait_until 5 hidden
    fi
    # Still drawing, then SIGTERM.
    mx_running --fullscreen "still running"
    kill -TERM "$PID"
    mx_ended --fullscreen "SIGTERM"
}

cell_exit_rules() {
    local way
    if ! mx_has wl_seat; then
        mx_note --fullscreen "keys, clicks and moves: no wl_seat at all (no input devices headless)"
        return
    fi
    if [ -z "$MX_KEYS" ]; then
        mx_note --fullscreen "keys: no virtual keyboard or fake input offered"
    fi
    if [ -z "$MX_POINTER" ]; then
        mx_note --fullscreen "clicks and moves: no virtual pointer or fake input offered"
        return
    fi
    for way in key click move; do
        [ "$way" = key ] && [ -z "$MX_KEYS" ] && continue
        mx_pointer_at 300 300
        mx_start --fullscreen
        if ! wl_wait_alive 20 mx_drawing_on_all 2; then
            mx_check --fullscreen "$way: never drew ($(wl_said | head -c 200))" false
            wl_end
            continue
        fi
        case $way in
            key)
                mx_key x
                mx_ended --fullscreen "a key (x) ends it" ;;
            click)
                mx_pointer_over
                wl_pointer click 1
                mx_ended --fullscreen "a click ends it" ;;
            move)
                if [ "$MX_POINTER" = mutter ] && [ "$(mx_major)" -lt 48 ]; then
                    # Seen on 43: enter at 5,9, then a move of 3 px comes as motion to 21,16.
                    mx_note --fullscreen "pointer moves: headless mutter $(mx_major) puts the pointer elsewhere in wl_pointer.enter than its motion then shows"
                    wl_end
                    continue
                fi
                wl_pointer move 3 0
                wl_pointer move 2 0
                # Let the moves reach it: a round trip of the pointer client is done
                # before the program has read them.
                sleep 1
                mx_running --fullscreen "pointer moves of 3 and 2 px do not end it"
                wl_pointer move 10 0
                mx_ended --fullscreen "then a move of 10 px ends it" ;;
        esac
    done
}

# Across the border of two outputs side by side: 3 px is 3 px, though the pointer is then
# on the other output (where the compositor gives positions local to that output).
cell_across_outputs() {
    [ -n "$MX_POINTER" ] || return
    if [ "$MX_POINTER" = mutter ]; then
        mx_note --fullscreen "a move across two outputs: mutter's remote desktop cannot place the pointer exactly"
        return
    fi
    local first second
    first=$(mx_outputs | head -1)
    second=$(mx_outputs | sed -n 2p)
    if [ -z "$second" ]; then
        mx_note --fullscreen "a move across two outputs: one output only"
        return
    fi
    read -r _ x y w h _ <<<"$first"
    read -r name2 x2 y2 _ <<<"$second"
    if [ "$x2" -ne $((x + w)) ] || [ "$y2" -ne "$y" ]; then
        mx_note --fullscreen "a move across two outputs: they are not side by side ($first / $second)"
        return
    fi
    mx_pointer_at $((x + w - 2)) $((y + h / 2))
    mx_start --fullscreen
    if wl_wait_alive 20 mx_drawing_on_all 2; then
        wl_pointer move 3 0
        sleep 1
        mx_running --fullscreen "a move of 3 px across the border onto $name2 does not end it"
        wl_pointer move 10 0
        mx_ended --fullscreen "then a move of 10 px on $name2 ends it"
    else
        mx_check --fullscreen "across outputs: never drew ($(wl_said | head -c 200))" false
        wl_end
    fi
}

cell_window() {
    mx_start --window --seed 6
    windowed() { mx_surfaces | awk '$1 == "toplevel" && $4 == "yes" && $5 != "-" && $7 >= 5' | grep -q .; }
    if ! wl_wait_alive 20 windowed; then
        mx_check --window "mapped and drawing: $(mx_surfaces | tr '\n' ';') $(wl_said | head -c 200)" false
        wl_end
        return
    fi
    read -r _ _ configure _ buffer destination frames scale120 buffers sizes <<<"$(mx_surfaces | awk '$1 == "toplevel"' | tail -1)"
    mx_check --window "mapped: configured ${configure}, acknowledged, a ${buffer} buffer, $frames frames" true
    mx_check_one_start --window window "$buffers" "$sizes"
    if [ "$scale120" != - ] && [ $((scale120 % 120)) -ne 0 ] && [ "${configure%x*}" != 0 ]; then
        local want
        want=$(awk -v c="$configure" -v s="$scale120" 'BEGIN { split(c, v, "x"); printf "%dx%d", v[1] * s / 120 + 0.5, v[2] * s / 120 + 0.5 }')
        mx_check --window "at $scale120/120: a $buffer buffer ($want) through a viewport to $destination" \
            [ "$buffer/$destination" = "$want/$configure" ]
    fi
    if [ -n "$MX_POINTER" ]; then
        # Over the window's middle, wherever the compositor placed it: it is the only
        # window, so tiled, maximised or floating it covers the middle of its output.
        entered() { wl_trace_has 'wl_pointer@[0-9]+\.enter\('; }
        while read -r _ x y w h _; do
            mx_pointer_at $((x + w / 2)) $((y + h / 2)) rough
            wl_pointer move 1 1
            wl_wait_until 2 entered && break
        done < <(mx_outputs)
        if entered; then
            cursor=$(python3 "$WL_LIB_DIR/wayland_trace.py" cursor "$WL_TMP/err" | sort -u | tr '\n' ' ')
            if mx_has wp_cursor_shape_manager_v1; then
                mx_check --window "the default arrow over it through wp_cursor_shape_v1 (${cursor:-none set})" \
                    [ "$cursor" = "shape 1 " ]
            else
                mx_check --window "no cursor shapes offered: the pointer is not hidden over it (${cursor:-none set})" \
                    [ "${cursor/hidden/}" = "$cursor" ]
            fi
        else
            mx_check --window "the pointer entered it" false
        fi
    else
        mx_note --window "the pointer over it: no virtual pointer or fake input offered"
    fi
    kill -TERM "$PID"
    mx_ended --window "SIGTERM"
}

cell_wallpaper() {
    if ! mx_has zwlr_layer_shell_v1; then
        "$WL_BIN" --wallpaper >"$WL_TMP/out" 2>"$WL_TMP/err"
        local status=$?
        mx_check --wallpaper "no layer-shell: status $status and one line ($(head -1 "$WL_TMP/err"))" \
            sh -c "[ $status -eq 1 ] && [ \$(wc -l <'$WL_TMP/err') -eq 1 ]"
        return
    fi
    mx_start --wallpaper --seed 7
    if ! wl_wait_alive 20 mx_drawing_on_all 3; then
        mx_check --wallpaper "frames on every output: $(mx_surfaces | tr '\n' ';') $(wl_said | head -c 200)" false
        wl_end
        return
    fi
    mx_check --wallpaper "on the background layer" wl_trace_has 'zwlr_layer_shell_v1@[0-9]+\.get_layer_surface\(.*, 0, "'
    while read -r line; do mx_check_surface --wallpaper layer $line; done < <(mx_outputs)
    if mx_has zwlr_screencopy_manager_v1; then
        mx_check --wallpaper "grim: water on every output ($WL_LAST_COUNTS)" wl_wait_until 10 mx_water_on_all
    fi
    kill -TERM "$PID"
    mx_ended --wallpaper "SIGTERM"
}

# --- fractional scales where the output's scale can be changed while the saver runs:
# sway (swaymsg) and labwc (wlr-output-management) turn it to 1.25, 1.5 and 1.75; each
# sends wp_fractional_scale_v1.preferred_scale. Pictures: cells of the same physical size
# (the water lines' pitch times the factor) and sharp, drawn at that size rather than a
# smaller picture blown up.
mx_set_scale() {  # OUTPUT FACTOR
    if [ -n "${SWAYSOCK:-}" ]; then swaymsg output "$1" scale "$2" >/dev/null
    else python3 "$WL_LIB_DIR/wayland_socket.py" --scale "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$1" "$2"; fi
}
cell_fractional() {  # OUTPUT
    local output=$1
    mx_start --fullscreen --seed 3
    if ! wl_wait_alive 20 wl_water_on "$output"; then
        mx_check fractional "water at scale 1: $(wl_said | head -c 200)" false
        wl_end
        return
    fi
    wl_shot "$output" "$WL_TMP/frac-1.ppm"
    local pitch1 sharp1 factor pitch sharp repeats line
    pitch1=$(wl_measure pitch "$WL_TMP/frac-1.ppm" $WL_WATER)
    sharp1=$(wl_measure sharpness "$WL_TMP/frac-1.ppm" $WL_WATER)
    wl_log "     scale 1: water lines $pitch1 px apart, sharpness $sharp1"
    for factor in 1.25 1.5 1.75; do
        mx_set_scale "$output" "$factor"
        local s120 logical
        s120=$(awk -v f="$factor" 'BEGIN { printf "%d", f * 120 }')
        local whole
        whole=$(awk -v f="$factor" 'BEGIN { n = int(f); print (n < f) ? n + 1 : n }')
        rescaled() {
            line=$(mx_surface_on "$output")
            if mx_has wp_fractional_scale_manager_v1; then
                [ "$(awk '{print $8}' <<<"$line")" = "$s120" ] && [ "$(awk '{print $6}' <<<"$line")" != - ]
            else
                # Drawn at the next whole scale: the buffer that many times the configure.
                awk -v s="$whole" '{ split($3, c, "x"); split($5, b, "x"); exit !(b[1] == c[1] * s && c[1] < 1280) }' <<<"$line"
            fi && wl_water_on "$output" &&
                # A shown surface asks for a frame twice a second: a few answered, as
                # mx_check_surface wants, take a second or two.
                [ "$(awk '{print $7}' <<<"$line")" -ge 3 ]
        }
        if ! wl_wait_alive 15 rescaled; then
            mx_check "fractional $factor" "redrawn for the new scale ($line)" false
            continue
        fi
        sleep 0.5
        read -r name x y w h mw mh scale <<<"$(mx_outputs | awk -v o="$output" '$1 == o')"
        mx_check_surface "fractional $factor" layer "$name" "$x" "$y" "$w" "$h" "$mw" "$mh" "$scale"
        wl_shot "$output" "$WL_TMP/frac-$factor.ppm"
        pitch=$(wl_measure pitch "$WL_TMP/frac-$factor.ppm" $WL_WATER)
        sharp=$(wl_measure sharpness "$WL_TMP/frac-$factor.ppm" $WL_WATER)
        repeats=$(wl_measure repeats "$WL_TMP/frac-$factor.ppm")
        local low high
        read -r low high <<<"$(awk -v p="$pitch1" -v f="$factor" 'BEGIN { printf "%d %d", p * f - 1.5, p * f + 1.5 }')"
        mx_check "fractional $factor" "grim: water lines $pitch px apart (scale 1: $pitch1; $low to $high)" \
            wl_between "$pitch" "$low" "$high"
        # A picture drawn at scale 1 and blown up: smoothed, next to no stroke keeps its
        # full colour (sharpness 0 here); unsmoothed, every few columns repeat (200 per
        # mille and more at these factors).
        if mx_has wp_fractional_scale_manager_v1; then
            mx_check "fractional $factor" "grim: drawn sharp (sharpness $sharp, scale 1: $sharp1; $repeats per mille of columns repeated)" \
                awk -v s="$sharp" -v s1="$sharp1" -v r="$repeats" 'BEGIN { exit !(s >= s1 * 0.5 && r <= 50) }'
        else
            wl_log "     shrunk by the compositor from scale $whole: sharpness $sharp, $repeats per mille of columns repeated"
        fi
    done
    mx_set_scale "$output" 1
    kill -TERM "$PID"
    mx_ended "fractional" "SIGTERM"
}

for compositor in kwin labwc weston cage mutter sway; do
    MX_NAME=$compositor
    if ! command -v "$(binary_of "$compositor")" >/dev/null; then
        wl_log "== $compositor: not installed here, skipped"
        MX_TABLE+=("$compositor | - | not installed | skipped")
        continue
    fi
    MX_NAME="$compositor $(version_of "$compositor")"
    MX_SPANS_LAYOUT=0
    wl_log "== $MX_NAME"
    case $compositor in
        kwin|labwc|weston|cage|mutter)
            [ "$compositor" = cage ] && MX_SPANS_LAYOUT=1
            if ! "run_$compositor"; then
                mx_check start "started headless (log: $(tail -3 "$MX_LOG" | tr '\n' ' ' | head -c 300))" false
                mx_stop
                continue
            fi
            mx_input
            wl_log "     outputs: $(mx_outputs | awk '{printf "%s %dx%d+%d+%d ", $1, $4, $5, $2, $3}'); input: ${MX_KEYS:-no keys}, ${MX_POINTER:-no pointer}"
            cell_fullscreen "$([ "$compositor" = weston ] && echo 1 || echo 2)"
            cell_exit_rules
            cell_across_outputs
            cell_window
            if [ "$compositor" = labwc ]; then cell_fractional "$(mx_outputs | awk 'NR == 1 {print $1}')"; fi
            if [ "$compositor" = mutter ]; then
                mx_note --wallpaper "no layer-shell: wayland_gnome.sh checks the one line"
            else
                cell_wallpaper
            fi
            mx_stop
            if [ "$compositor" = kwin ]; then
                MX_NAME="$MX_NAME at 1.25 and 1.75"
                if run_kwin 1.25 1.75; then
                    mx_input
                    wl_log "     outputs: $(mx_outputs | awk '{printf "%s %dx%d+%d+%d (mode %dx%d) ", $1, $4, $5, $2, $3, $6, $7}')"
                    cell_fullscreen 2
                    cell_window
                    cell_wallpaper
                else
                    mx_check start "started headless at 1.25 and 1.75" false
                fi
                mx_stop
            fi
            ;;
        sway)
            # The rest is wayland_saver.sh's, wayland_window.sh's and wayland_wallpaper.sh's.
            wl_start_sway
            second=$(wl_add_output 1280x720) && swaymsg output "$second" position 1280 0 >/dev/null
            python3 "$WL_LIB_DIR/wayland_socket.py" --globals "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" >"$WL_TMP/globals"
            MX_KEYS=wtype
            MX_POINTER=wlr
            wl_start_pointer || MX_POINTER=
            cell_across_outputs
            cell_window
            # Without wp_fractional_scale_manager_v1 (sway 1.7) the next whole scale.
            cell_fractional HEADLESS-1
            wl_stop_sway
            ;;
    esac
done

# compositor x mode: how many checks passed, and each one failed or skipped.
echo
echo "The matrix ($(($(date +%s) - MX_STARTED)) s):"
printf '%s\n' "${MX_TABLE[@]}" | awk -F ' [|] ' '
    { key = $1 " | " $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
    $4 == "ok" { ok[key]++ }
    $4 != "ok" { notes[key] = notes[key] "\n      " $4 ": " $3 }
    END { for (i = 1; i <= n; i++) printf "  %s |%s%s\n", order[i], ok[order[i]] ? " " ok[order[i]] " ok" : "", notes[order[i]] }'
wl_summary "wayland matrix"
