# Shared steps of the end-to-end tests under real Wayland compositors without a GPU:
# sway headless (wlroots: layer-shell, screencopy for grim, a virtual keyboard for wtype,
# a virtual pointer for our own wayland_pointer) and GNOME's mutter headless. Both refuse
# to run as root, so they run as $WL_USER (nobody unless the caller sets WL_USER and
# WL_GROUP first) with a runtime folder of their own.
# Source it, then call wl_setup BIN. Needs: sway, swaymsg, grim, wtype, setpriv
# (util-linux), python3; mutter and dbus-run-session (dbus-daemon) for the GNOME steps.
set -u
WL_FAILURES=0
WL_PASSES=0
WL_PIDS=()          # our program and helpers, ended at exit
WL_GROUPS=()        # compositors: each runs in a process group of its own
WL_TMP=
WL_LAST_COUNTS=     # water per eighth of the last picture measured
WL_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WL_USER=${WL_USER:-nobody}
WL_GROUP=${WL_GROUP:-nogroup}

wl_log() { printf '%s\n' "$*"; }
wl_fail() { printf 'FAIL: %s\n' "$*" >&2; WL_FAILURES=$((WL_FAILURES + 1)); }
wl_pass() { printf 'ok:   %s\n' "$*"; WL_PASSES=$((WL_PASSES + 1)); }
wl_die() { printf 'ERROR: %s\n' "$*" >&2; exit 2; }
wl_check() {  # LABEL COMMAND...: passes when the command succeeds
    local label=$1; shift
    if "$@"; then wl_pass "$label"; else wl_fail "$label"; fi
}

wl_between() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }  # VALUE LOW HIGH

wl_cleanup() {
    local pid group
    for pid in "${WL_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for group in "${WL_GROUPS[@]}"; do kill -TERM -- "-$group" 2>/dev/null; done
    for group in "${WL_GROUPS[@]}"; do wl_wait_until 3 wl_group_gone "$group" || kill -KILL -- "-$group" 2>/dev/null; done
    [ -n "$WL_TMP" ] && [ -z "${WL_KEEP:-}" ] && rm -rf "$WL_TMP"
}

wl_wait_until() {  # SECONDS COMMAND...: true once the command succeeds
    local deadline=$(($(date +%s%N) / 1000000 + ${1%.*} * 1000)); shift
    until "$@"; do
        [ $(($(date +%s%N) / 1000000)) -ge $deadline ] && return 1
        sleep 0.1
    done
}
# wl_wait_alive SECONDS COMMAND...: as wl_wait_until, but gives up as soon as the program
# ($PID) has ended, so a program that fails at once does not cost the whole wait.
wl_wait_alive() {
    local deadline=$(($(date +%s%N) / 1000000 + ${1%.*} * 1000)); shift
    until "$@"; do
        [ $(($(date +%s%N) / 1000000)) -ge $deadline ] && return 1
        kill -0 "$PID" 2>/dev/null || return 1
        sleep 0.1
    done
}
wl_gone() { ! kill -0 "$1" 2>/dev/null; }
wl_group_gone() { ! kill -0 -- "-$1" 2>/dev/null; }
# Seconds (with a fraction) until the process ended, at most the limit; fails while it lives.
wl_wait_gone() {  # PID SECONDS
    local start=$(date +%s%N)
    wl_wait_until "$2" wl_gone "$1" || return 1
    awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN {printf "%.2f", (b - a) / 1e9}'
}

# wl_setup BIN: checks the tools, makes the work folder and finds the pointer client
# (built next to the program, or $WL_POINTER_BIN).
wl_setup() {
    WL_BIN=$(readlink -f "${1:-}") || wl_die "no program given"
    [ -x "$WL_BIN" ] || wl_die "program not found: ${1:-}"
    local tool
    for tool in sway swaymsg grim wtype setpriv python3; do
        command -v "$tool" >/dev/null || wl_die "missing $tool (scripts/install-deps.sh test)"
    done
    WL_POINTER_BIN=${WL_POINTER_BIN:-$(dirname "$WL_BIN")/wayland_pointer}
    WL_TMP=$(mktemp -d /tmp/bw-wl.XXXXXX)
    chmod 755 "$WL_TMP"  # the compositor's user reads its configuration here
    trap wl_cleanup EXIT
    trap 'exit 3' INT TERM HUP
    wl_log "program $WL_BIN, work folder $WL_TMP"
}

# A runtime folder owned by the compositor's user, as a login session would have.
wl_runtime_dir() {  # NAME -> path
    local dir="$WL_TMP/$1"
    mkdir -p "$dir" && chown "$WL_USER:$WL_GROUP" "$dir" && chmod 700 "$dir" && echo "$dir"
}

# wl_start_sway [CONFIG_LINE...]: sway headless with one 1280x720 output HEADLESS-1, no
# borders, no background client and no Xwayland unless a line asks for them. Exports
# XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK for the clients, which run as root (the
# compositor's sockets let root in); unsets DISPLAY so no test reaches X11 by mistake.
wl_start_sway() {
    local config="$WL_TMP/sway.config" line
    {
        echo "xwayland disable"
        echo "default_border none"
        echo "default_floating_border none"
        echo "output HEADLESS-1 mode 1280x720 position 0 0"
        echo "focus_follows_mouse no"
        for line in "$@"; do echo "$line"; done
    } >"$config"
    chmod 644 "$config"
    WL_SWAY_RUN=$(wl_runtime_dir "sway-run.$((${#WL_GROUPS[@]}))") || wl_die "no runtime folder"
    # setsid: one process group for sway and all it spawns, so the end takes them all.
    # WL_SWAY_ENV: more NAME=VALUE words for sway's environment (a preload for figures).
    # shellcheck disable=SC2086
    setsid env -i PATH=/usr/bin:/bin HOME="$WL_SWAY_RUN" XDG_RUNTIME_DIR="$WL_SWAY_RUN" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 ${WL_SWAY_ENV:-} \
        setpriv --reuid="$WL_USER" --regid="$WL_GROUP" --clear-groups sway -c "$config" >"$WL_TMP/sway.log" 2>&1 &
    WL_SWAY_PID=$!
    WL_GROUPS+=("$WL_SWAY_PID")
    sway_ready() {
        local socket
        socket=$(ls "$WL_SWAY_RUN"/sway-ipc.*.sock 2>/dev/null | head -1)
        [ -n "$socket" ] && [ -S "$WL_SWAY_RUN/wayland-1" ] &&
            SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1 && WL_SWAYSOCK=$socket
    }
    wl_wait_until 10 sway_ready || { cat "$WL_TMP/sway.log" >&2; wl_die "sway did not start"; }
    export XDG_RUNTIME_DIR="$WL_SWAY_RUN" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$WL_SWAYSOCK"
    unset DISPLAY WAYLAND_SOCKET
    # A keyboard that stays, as on a desktop: a wtype that waits an hour before typing
    # nothing. Without it the seat has a keyboard only while a wtype runs, and its key
    # can come before a client has had the time to ask for the keyboard that came with it.
    wtype -s 3600000 &
    WL_KEYBOARD_PID=$!
    WL_PIDS+=("$WL_KEYBOARD_PID")
    has_keyboard() { swaymsg -t get_seats | grep -q '"capabilities": [2367]'; }
    wl_wait_until 5 has_keyboard || wl_die "the seat got no keyboard"
}

wl_stop_sway() {
    wl_stop_pointer
    kill "$WL_KEYBOARD_PID" 2>/dev/null
    kill -TERM -- "-$WL_SWAY_PID" 2>/dev/null
    wl_wait_until 5 wl_group_gone "$WL_SWAY_PID" || kill -KILL -- "-$WL_SWAY_PID" 2>/dev/null
    unset SWAYSOCK WAYLAND_DISPLAY
}

# wl_start_mutter: GNOME's compositor headless with one 1280x720 virtual monitor, in a
# D-Bus session of its own, whose address it leaves in $WL_MUTTER_RUN/bus. Exports
# XDG_RUNTIME_DIR and WAYLAND_DISPLAY for the clients.
wl_start_mutter() {
    command -v mutter >/dev/null && command -v dbus-run-session >/dev/null ||
        wl_die "missing mutter or dbus-run-session (scripts/install-deps.sh test)"
    WL_MUTTER_RUN=$(wl_runtime_dir mutter-run) || wl_die "no runtime folder"
    setsid env -i PATH=/usr/bin:/bin HOME="$WL_MUTTER_RUN" XDG_RUNTIME_DIR="$WL_MUTTER_RUN" \
        setpriv --reuid="$WL_USER" --regid="$WL_GROUP" --clear-groups \
        dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$XDG_RUNTIME_DIR/bus"; exec mutter "$@"' mutter \
        --headless --wayland --no-x11 --virtual-monitor 1280x720 --wayland-display=bw-mutter >"$WL_TMP/mutter.log" 2>&1 &
    WL_MUTTER_PID=$!
    WL_GROUPS+=("$WL_MUTTER_PID")
    # The socket appears before mutter serves it: ready once a client gets its globals.
    mutter_ready() { [ -S "$WL_MUTTER_RUN/bw-mutter" ] && python3 "$WL_LIB_DIR/wayland_socket.py" --probe "$WL_MUTTER_RUN/bw-mutter"; }
    wl_wait_until 20 mutter_ready || { tail -20 "$WL_TMP/mutter.log" >&2; wl_die "mutter did not start"; }
    export XDG_RUNTIME_DIR="$WL_MUTTER_RUN" WAYLAND_DISPLAY=bw-mutter
    unset DISPLAY WAYLAND_SOCKET SWAYSOCK
}
wl_stop_mutter() {
    kill -TERM -- "-$WL_MUTTER_PID" 2>/dev/null
    wl_wait_until 5 wl_group_gone "$WL_MUTTER_PID" || kill -KILL -- "-$WL_MUTTER_PID" 2>/dev/null
    unset WAYLAND_DISPLAY
}

# The X display of sway's Xwayland (with "xwayland enable"), as sway's own children see it.
wl_xwayland_display() {
    rm -f "$WL_SWAY_RUN/display"
    swaymsg exec 'echo "$DISPLAY" >"$XDG_RUNTIME_DIR/display"' >/dev/null || return 1
    have_display() { grep -q '^:[0-9]' "$WL_SWAY_RUN/display" 2>/dev/null; }
    wl_wait_until 5 have_display || return 1
    # Xwayland lets in only sway's own user; our clients run as root. A client of sway's
    # own stays connected after: sway may end Xwayland once its last client has gone (1.10
    # does, a few seconds after), and the next one it starts has forgotten that rule.
    DISPLAY=$(cat "$WL_SWAY_RUN/display")
    swaymsg exec "xhost +si:localuser:root >\"\$XDG_RUNTIME_DIR/xhost\" 2>&1 && exec xprop -root -spy >/dev/null 2>&1" \
        >/dev/null || return 1
    let_in() { grep -q 'added' "$WL_SWAY_RUN/xhost" 2>/dev/null; }
    wl_wait_until 5 let_in && echo "$DISPLAY"
}

# The names of the active outputs, one a line.
wl_outputs() {
    swaymsg -t get_outputs -r | python3 -c 'import json, sys
for o in json.load(sys.stdin):
    if o.get("active"): print(o["name"])'
}
# wl_add_output WxH: plugs in another headless output at that mode; prints its name.
wl_add_output() {
    local before after name
    before=$(wl_outputs)
    swaymsg create_output >/dev/null || return 1
    new_output() { after=$(wl_outputs); name=$(comm -13 <(sort <<<"$before") <(sort <<<"$after") | head -1); [ -n "$name" ]; }
    wl_wait_until 5 new_output || return 1
    swaymsg output "$name" mode "$1" >/dev/null || return 1
    echo "$name"
}

# --- the pointer: one client for the whole compositor session, so the seat keeps its
# pointer between steps (a pointer that comes and goes is a new device each time).
wl_start_pointer() {
    [ -x "$WL_POINTER_BIN" ] || { wl_fail "no pointer client at $WL_POINTER_BIN (built with BW_WAYLAND and the wlr protocols)"; return 1; }
    coproc WL_POINTER_CO { exec "$WL_POINTER_BIN" 2>&1; }
    WL_PIDS+=("$WL_POINTER_CO_PID")
    local answer
    read -r -t 5 answer <&"${WL_POINTER_CO[0]}" && [ "$answer" = ready ] ||
        { wl_fail "the pointer client did not start: $answer"; return 1; }
}
wl_pointer() {  # COMMAND...: move DX DY | moveto X Y W H | click N | scroll N; waits for the compositor
    local answer
    [ -n "${WL_POINTER_CO_PID:-}" ] || return 1
    echo "$*" >&"${WL_POINTER_CO[1]}" && read -r -t 5 answer <&"${WL_POINTER_CO[0]}" && [ "$answer" = ok ]
}
# The pointer to X,Y of the layout (logical pixels): absolute motion is given as a share
# of the box around all outputs.
wl_pointer_at() {  # X Y
    local extent
    extent=$(swaymsg -t get_outputs -r | python3 -c 'import json, sys
rects = [o["rect"] for o in json.load(sys.stdin) if o.get("active")]
print(max(r["x"] + r["width"] for r in rects), max(r["y"] + r["height"] for r in rects))') || return 1
    wl_pointer moveto "$1" "$2" $extent
}
wl_stop_pointer() {
    [ -n "${WL_POINTER_CO_PID:-}" ] || return 0
    local pid=$WL_POINTER_CO_PID fd=${WL_POINTER_CO[1]:-}
    # Its end of input: it leaves by itself, taking its pointer out of the seat.
    [ -n "$fd" ] && eval "exec $fd>&-"
    wl_wait_until 3 wl_gone "$pid" || kill "$pid" 2>/dev/null
    WL_POINTER_CO_PID=
}

# --- our program
# wl_start ARGS...: starts the program with the compositor's environment; sets PID. Its
# stdout and stderr go to $WL_TMP/out and $WL_TMP/err.
wl_start() {
    "$WL_BIN" "$@" >"$WL_TMP/out" 2>"$WL_TMP/err" &
    PID=$!
    WL_PIDS+=("$PID")
}
# wl_expect_ended LABEL SECONDS [STATUS]: $PID ended within SECONDS with STATUS (default
# 0) and said nothing on stderr; one still running is killed.
wl_expect_ended() {
    local took status
    if took=$(wl_wait_gone "$PID" "$2"); then
        wait "$PID"
        status=$?
        if [ "$status" -eq "${3:-0}" ] && [ -z "$(wl_said)" ]; then wl_pass "$1: ended in $took s, quietly, status $status"
        else wl_fail "$1: status $status, stderr: $(wl_said | head -c 300)"; fi
    else
        wl_fail "$1: still running after $2 s"
        kill -KILL "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
    fi
}
wl_expect_running() {  # LABEL
    if kill -0 "$PID" 2>/dev/null; then wl_pass "$1: still running"
    else wl_fail "$1: it ended (stderr: $(wl_said | head -c 300))"; fi
}
# What the program wrote on stderr, but for the protocol trace of WAYLAND_DEBUG=1.
wl_said() { grep -v -E '^\[ *([0-9]+:)*[0-9]+\.[0-9]+\] ' "$WL_TMP/err"; }
# The protocol trace alone, in one form whatever libwayland wrote it in: 1.21 writes
# "[time]  -> wl_surface@3.commit()", 1.23 "[time] {Default Queue}  -> wl_surface#3.commit()"
# (a queue name, and # for @). Read as 1.21's "-> wl_surface@3.commit()".
wl_trace() {
    sed -n -E '/^\[ *([0-9]+:)*[0-9]+\.[0-9]+\] /{s/^\[[^]]*\] +(\{[^}]*\} +)?//; s/([A-Za-z_][A-Za-z_0-9]*)#([0-9]+)/\1@\2/g; p}' \
        "${1:-$WL_TMP/err}"
}
wl_trace_has() { wl_trace | grep -q -E -e "$1"; }  # REGEX
wl_trace_lacks() { ! wl_trace_has "$1"; }  # REGEX
wl_trace_count() { wl_trace | grep -c -E -e "$1"; }  # REGEX: lines of the trace so far
wl_end() {  # ends $PID if it still runs, for the next step
    kill -TERM "$PID" 2>/dev/null
    wl_wait_until 3 wl_gone "$PID" || kill -KILL "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
}

# Times a process has woken up so far (voluntary and forced context switches): a
# sleeping process has none, a drawing one about ten a second.
wl_wakeups() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status" 2>/dev/null; }
wl_wakeups_over() {  # PID SECONDS
    local before; before=$(wl_wakeups "$1"); sleep "$2"; echo $(($(wl_wakeups "$1") - before))
}
# Until a half second goes by without a wake-up of PID, for at most SECONDS: a surface
# learns that it is out of sight only at its next frame probe (twice a second), later on a
# busy machine.
wl_quiet_for_half_a_second() { [ "$(wl_wakeups_over "$1" 0.5)" -eq 0 ]; }
wl_wait_quiet() {  # PID SECONDS
    wl_wait_until "$2" wl_quiet_for_half_a_second "$1"
}

# CPU time of a process in clock ticks (utime + stime of /proc/PID/stat).
wl_cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null
}
wl_cpu_over() {  # PID SECONDS -> ticks spent in that time
    local before; before=$(wl_cpu_ticks "$1"); sleep "$2"; echo $(($(wl_cpu_ticks "$1") - before))
}

# CPU time of a process in nanoseconds, all its threads together (the first field of each
# thread's schedstat): exact, where /proc/PID/stat counts in clock ticks of 10 ms.
wl_cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d\n", n}'
}

# An X11 window of process PID is shown on sway (through Xwayland), full screen when asked.
wl_x11_window_shown() {  # PID [fullscreen]
    swaymsg -t get_tree -r | python3 -c 'import json, sys
def shown(n):
    if n.get("shell") == "xwayland" and n.get("pid") == int(sys.argv[1]) and n.get("visible") and (
            len(sys.argv) < 3 or n.get("fullscreen_mode")):
        return True
    return any(shown(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
sys.exit(0 if shown(json.load(sys.stdin)) else 1)' "$@"
}

# --- pictures: grim takes an output through the screencopy protocol, as a PPM that the
# small reader below measures. The palette's water lines and castle against black.
WL_WATER=18B4B4
WL_CASTLE=676767
wl_shot() {  # OUTPUT FILE
    grim -o "$1" -t ppm "$2" 2>/dev/null
}
# wl_measure FILE ARGS...: see wayland_picture.py.
wl_measure() { python3 "$WL_LIB_DIR/wayland_picture.py" "$@"; }

# Water on an output: the water lines, which run the whole width, reach every eighth of
# it. Fish of the water's colour are short, so they cannot pass for the lines. True when
# each eighth has a few pixels; the counts are left in WL_LAST_COUNTS.
wl_water_on() {  # OUTPUT
    wl_shot "$1" "$WL_TMP/poll-$1.ppm" || return 1
    WL_LAST_COUNTS=$(wl_measure eighths "$WL_TMP/poll-$1.ppm" "$WL_WATER")
    local n
    for n in $WL_LAST_COUNTS; do [ "$n" -ge 5 ] || return 1; done
}
# The castle is the only dark grey drawing: a few pixels of exactly its colour are there
# with it and none without it, whatever the font.
wl_castle_in() {  # PPM
    [ "$(wl_measure exact "$1" "$WL_CASTLE")" -ge 20 ]
}
# No water lines on the output: some eighth of it has none of their colour.
wl_no_water_lines_on() {  # OUTPUT
    wl_shot "$1" "$WL_TMP/poll-$1.ppm" || return 1
    WL_LAST_COUNTS=$(wl_measure eighths "$WL_TMP/poll-$1.ppm" "$WL_WATER")
    local n
    for n in $WL_LAST_COUNTS; do [ "$n" -ge 5 ] || return 0; done
    return 1
}

# wl_summary NAME: prints the counts and ends the script.
wl_summary() {
    echo
    if [ "$WL_FAILURES" -eq 0 ]; then echo "$1: all $WL_PASSES checks passed"
    else echo "$1: $WL_FAILURES of $((WL_PASSES + WL_FAILURES)) checks failed"; fi
    [ "$WL_FAILURES" -eq 0 ]
    exit $?
}
