# The compositors of the end-to-end tests beside sway (wayland_lib.sh): KWin, labwc, cage,
# weston and mutter, each started headless by these helpers as an unprivileged user
# ($WL_USER, nobody unless the caller says), with a runtime folder and home of its own;
# their globals and outputs as the tests read them; and the seat's input as each of them
# can have it faked. Source it after wayland_lib.sh. MX_NAME names the compositor under
# test (its version after the name), as the matrix's table does.
MX_HOME_FILES=()

# --- compositors: each as $WL_USER, with a runtime folder and home of its own
# mx_launch NAME SOCKET ENV=VALUE... -- COMMAND...: starts it and waits until it serves.
mx_launch() {
    local name=$1 socket=$2 envs=() line
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    MX_RUN=$(wl_runtime_dir "$name-run.$(date +%s%N)") || wl_die "no runtime folder"
    # Configuration the caller left in $MX_HOME_FILES (home-relative path=source).
    for line in "${MX_HOME_FILES[@]}"; do
        mkdir -p "$MX_RUN/$(dirname "${line%%=*}")" && cp "${line#*=}" "$MX_RUN/${line%%=*}"
    done
    chown -R "$WL_USER:$WL_GROUP" "$MX_RUN"
    MX_LOG="$WL_TMP/$name.log"
    setsid env -i PATH=/usr/bin:/bin HOME="$MX_RUN" XDG_RUNTIME_DIR="$MX_RUN" "${envs[@]}" \
        setpriv --reuid="$WL_USER" --regid="$WL_GROUP" --clear-groups "$@" >"$MX_LOG" 2>&1 &
    MX_PID=$!
    WL_GROUPS+=("$MX_PID")
    serving() { [ -S "$MX_RUN/$socket" ] && python3 "$WL_LIB_DIR/wayland_socket.py" --probe "$MX_RUN/$socket"; }
    if ! wl_wait_until 30 serving; then
        tail -5 "$MX_LOG" | sed 's/^/     /'
        return 1
    fi
    export XDG_RUNTIME_DIR="$MX_RUN" WAYLAND_DISPLAY="$socket"
    unset DISPLAY WAYLAND_SOCKET SWAYSOCK
    python3 "$WL_LIB_DIR/wayland_socket.py" --globals "$MX_RUN/$socket" >"$WL_TMP/globals"
}
mx_stop() {
    wl_stop_pointer
    [ -n "${MX_KEYBOARD_PID:-}" ] && kill "$MX_KEYBOARD_PID" 2>/dev/null
    MX_KEYBOARD_PID=
    kill -TERM -- "-$MX_PID" 2>/dev/null
    wl_wait_until 5 wl_group_gone "$MX_PID" || kill -KILL -- "-$MX_PID" 2>/dev/null
    unset WAYLAND_DISPLAY
    MX_HOME_FILES=()
}
mx_has() { grep -q "^$1 " "$WL_TMP/globals"; }  # INTERFACE: the compositor offers it
# The outputs, "NAME X Y WIDTH HEIGHT MODE_WIDTH MODE_HEIGHT SCALE" a line (logical
# position and size), sorted by position.
mx_outputs() { python3 "$WL_LIB_DIR/wayland_socket.py" --outputs "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" | sort -k2,2n -k3,3n; }
mx_wait_outputs() {  # COUNT: until the compositor shows that many
    enough() { [ "$(mx_outputs | wc -l)" -ge "$1" ]; }
    wl_wait_until 20 enough "$1"
}

# Seat input: a keyboard that stays (see wl_start_sway), and a pointer from the wlr virtual
# pointer, KWin's fake input or mutter's remote desktop session on its D-Bus session bus
# (whose address the compositor's session left in its runtime folder), whichever the
# compositor has.
mx_input() {
    MX_KEYS=
    if mx_has zwp_virtual_keyboard_manager_v1; then
        wtype -s 3600000 &
        MX_KEYBOARD_PID=$!
        WL_PIDS+=("$MX_KEYBOARD_PID")
        MX_KEYS=wtype
    fi
    MX_POINTER=
    local pointer_bin=$WL_POINTER_BIN
    if mx_has zwlr_virtual_pointer_manager_v1; then MX_POINTER=wlr
    elif mx_has org_kde_kwin_fake_input; then MX_POINTER=fake; WL_POINTER_BIN="$WL_LIB_DIR/wayland_fake_input.py"
    elif [ "${MX_NAME#mutter}" != "$MX_NAME" ] && [ -s "$MX_RUN/bus" ]; then
        # The session bus lets in its own user only.
        MX_POINTER=mutter
        WL_POINTER_BIN="$WL_TMP/mutter-input"
        # The system's Python: one of root's own (pyenv) may be out of the bus user's reach.
        local python=/usr/bin/python3
        [ -x "$python" ] || python=$(command -v python3)
        printf '#!/bin/sh\nexec setpriv --reuid=%s --regid=%s --clear-groups %s %s %s\n' "$WL_USER" "$WL_GROUP" \
            "$python" "$WL_LIB_DIR/wayland_mutter_input.py" "$(cat "$MX_RUN/bus")" >"$WL_POINTER_BIN"
        chmod 755 "$WL_POINTER_BIN"
    fi
    if [ -n "$MX_POINTER" ]; then
        wl_start_pointer || MX_POINTER=
        [ "$MX_POINTER" != wlr ] && MX_KEYS=fake
    fi
    WL_POINTER_BIN=$pointer_bin
}
# The pointer over the program's surface: a compositor may give a new surface the pointer
# only with the next motion (wlroots does; KWin and mutter at once), and a click before
# goes nowhere. A nudge of 1 px where it has not come by itself.
mx_pointer_over() {
    entered() { wl_trace_has 'wl_pointer@[0-9]+\.enter\('; }
    wl_wait_until 2 entered && return
    wl_pointer move 1 0
    wl_wait_until 5 entered
}
mx_major() { awk '{ split($2, v, "."); print v[1] + 0 }' <<<"$MX_NAME"; }  # of the compositor's version
mx_key() {  # NAME (x or Escape)
    case $MX_KEYS in
        wtype) wtype -k "$1" ;;
        fake) wl_pointer key "$([ "$1" = Escape ] && echo 1 || echo 45)" ;;  # evdev codes
    esac
}
# Mutter's remote desktop moves only relatively, so "moveto" lands only roughly there and
# may reach a client late (mutter takes in pointer motion with its next frame): where a
# place must be exact, or a late move would end the saver, mutter's pointer stays put.
mx_pointer_at() {  # X Y [rough]: to X,Y of the layout; "rough" when near is good enough
    local extent
    [ "$MX_POINTER" = mutter ] && [ "${3:-}" != rough ] && return 0
    extent=$(mx_outputs | awk '{ r = $2 + $4; b = $3 + $5; if (r > w) w = r; if (b > h) h = b } END { print w, h }')
    wl_pointer moveto "$1" "$2" $extent
}
mx_water_on_all() {
    local name rest
    while read -r name rest; do wl_water_on "$name" || return 1; done < <(mx_outputs)
}

# --- fractional scales on KWin: its virtual outputs take their scale from the output
# configuration it reads at start, so a second session with 1.25 and 1.75. No
# screenshots there (screencopy is not offered; its own screenshot service wants a
# trusted client on its session bus): the protocol trace says what was drawn.
kwin_config() {  # SCALE0 SCALE1 -> file
    local file="$WL_TMP/kwinoutputconfig.json"
    python3 - "$1" "$2" >"$file" <<'EOF'
import json, sys
scales = [float(v) for v in sys.argv[1:]]
outputs = [{"connectorName": "Virtual-%d" % i, "scale": s,
            "mode": {"width": 1280, "height": 720, "refreshRate": 60000}} for i, s in enumerate(scales)]
x, setup = 0, []
for i, s in enumerate(scales):
    setup.append({"enabled": True, "outputIndex": i, "position": {"x": x, "y": 0}, "priority": i})
    x += int(1280 / s)
print(json.dumps([{"name": "outputs", "data": outputs},
                  {"name": "setups", "data": [{"lidClosed": False, "outputs": setup}]}]))
EOF
    echo "$file"
}

# --- each compositor: how it starts headless, then its cells
run_kwin() {
    # No sticky edges between the outputs: a small move crosses the border at once.
    printf '[EdgeBarrier]\nEdgeBarrier=0\nCornerBarrier=false\n' >"$WL_TMP/kwinrc"
    MX_HOME_FILES=(".config/kwinoutputconfig.json=$(kwin_config "${1:-1}" "${2:-1}")" ".config/kwinrc=$WL_TMP/kwinrc")
    # No permission checks: the fake input global is otherwise kept for trusted clients.
    mx_launch kwin bw-kwin KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 -- dbus-run-session -- kwin_wayland --virtual \
        --output-count 2 --width 1280 --height 720 --socket bw-kwin --no-lockscreen --no-global-shortcuts \
        --no-kactivities || return 1
    mx_wait_outputs 2
}
run_labwc() {
    local rc="$WL_TMP/labwc-rc.xml"
    # No decorations to place, no focus-follows-mouse: the defaults otherwise.
    printf '<?xml version="1.0"?>\n<labwc_config>\n  <core><decoration>server</decoration></core>\n</labwc_config>\n' >"$rc"
    MX_HOME_FILES=(".config/labwc/rc.xml=$rc")
    mx_launch labwc wayland-0 WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_HEADLESS_OUTPUTS=2 -- labwc || return 1
    mx_wait_outputs 2
}
run_cage() {
    mx_launch cage wayland-0 WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_HEADLESS_OUTPUTS=2 -- cage -- sleep 600 || return 1
    mx_wait_outputs 2
}
run_weston() {
    mx_launch weston bw-weston -- weston --backend=headless --renderer=pixman --width=1280 --height=720 \
        --socket=bw-weston --no-config || return 1
    mx_wait_outputs 1
}
run_mutter() {
    # The session bus's address, for the remote desktop input.
    mx_launch mutter bw-mutter -- dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$XDG_RUNTIME_DIR/bus"
        exec mutter "$@"' mutter --headless --wayland --no-x11 \
        --virtual-monitor 1280x720 --virtual-monitor 1280x720 --wayland-display=bw-mutter || return 1
    mx_wait_outputs 2
}

version_of() {  # COMPOSITOR
    case $1 in
        kwin) kwin_wayland --version 2>/dev/null | awk '{print $2}' ;;
        labwc) labwc --version 2>/dev/null | awk '{print $2}' ;;
        cage) cage -v 2>&1 | awk '{print $3}' ;;
        weston) weston --version 2>/dev/null | awk '{print $2}' ;;
        mutter) mutter --version 2>/dev/null | awk 'NR == 1 {print $2}' ;;
        sway) sway --version 2>/dev/null | awk '{print $3}' ;;
    esac
}
binary_of() {
    case $1 in kwin) echo kwin_wayland ;; *) echo "$1" ;; esac
}

# --- the program, with its protocol trace on stderr
mx_start() { WAYLAND_DEBUG=1 wl_start "$@"; }
mx_surfaces() { python3 "$WL_LIB_DIR/wayland_trace.py" surfaces "$WL_TMP/err"; }
# The trace's line for the surface made for OUTPUT: ROLE OUTPUT CONFIGURE ACKED BUFFER
# DESTINATION FRAMES SCALE120 BUFFERS SIZES.
mx_surface_on() { mx_surfaces | awk -v o="$1" '$2 == o' | tail -1; }
mx_drawing_on_all() {  # FRAMES: every output's surface has had that many frames
    local name rest line
    if [ "$MX_SPANS_LAYOUT" = 1 ]; then
        # One surface over the whole layout shows on every output.
        [ "$(mx_surfaces | wc -l)" -ge "$(mx_outputs | wc -l)" ] &&
            mx_surfaces | awk -v n="$1" '$7 >= n' | grep -q .
        return
    fi
    while read -r name rest; do
        line=$(mx_surface_on "$name")
        [ -n "$line" ] && [ "$(awk '{print $7}' <<<"$line")" -ge "$1" ] || return 1
    done < <(mx_outputs)
}
