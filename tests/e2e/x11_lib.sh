# Shared steps of the end-to-end tests of the X11 window and the XScreenSaver hack.
# Source it, then call x11_setup BIN. Needs: Xvfb, xdotool, xwininfo (x11-utils), import
# and convert (imagemagick), g++ and libx11-dev for the probe.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
X11_FAILURES=0
X11_XVFB_PID=
X11_PIDS=()
X11_TMP=

x11_log() { printf '%s\n' "$*"; }
x11_fail() { printf 'FAIL: %s\n' "$*" >&2; X11_FAILURES=$((X11_FAILURES + 1)); }
x11_pass() { printf 'ok:   %s\n' "$*"; }
x11_die() { printf 'ERROR: %s\n' "$*" >&2; exit 2; }
x11_check() {  # LABEL COMMAND...: passes when the command succeeds
    local label=$1; shift
    if "$@"; then x11_pass "$label"; else x11_fail "$label"; fi
}

x11_cleanup() {
    local pid
    for pid in "${X11_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "$X11_XVFB_PID" ] && kill "$X11_XVFB_PID" 2>/dev/null && wait "$X11_XVFB_PID" 2>/dev/null
    [ -n "$X11_TMP" ] && [ -z "${X11_KEEP:-}" ] && rm -rf "$X11_TMP"
}

# x11_expect_ended LABEL SECONDS [STATUS]: the program $PID ended within SECONDS with
# STATUS (default 0) and said nothing on stderr; one still running is killed.
x11_expect_ended() {
    local took status
    if took=$(x11_wait_gone "$PID" "$2"); then
        wait "$PID"
        status=$?
        if [ "$status" -eq "${3:-0}" ] && [ ! -s "$X11_TMP/err" ]; then x11_pass "$1: ended in $took s, quietly, status $status"
        else x11_fail "$1: status $status, stderr: $(head -c 300 "$X11_TMP/err")"; fi
    else
        x11_fail "$1: still running after $2 s"
        kill -KILL "$PID" 2>/dev/null
    fi
}

# x11_start_xvfb [XVFB_ARGS...]: a 1920x1080x24 server on a free display from :150 up
# (the Wine tests take :90 to :140).
x11_start_xvfb() {
    xvfb_start 150 199 "$X11_TMP/xvfb.log" "$@" || x11_die "could not start Xvfb"
    X11_XVFB_PID=$XVFB_PID
}

x11_setup() {  # BIN [XVFB_ARGS...]
    X11_BIN=$(readlink -f "${1:-}") || x11_die "no program given"
    shift
    [ -x "$X11_BIN" ] || x11_die "program not found: $X11_BIN"
    # The window modes prefer Wayland when it is there: these tests are about X11.
    unset WAYLAND_DISPLAY WAYLAND_SOCKET
    for tool in Xvfb xdotool xwininfo import convert g++; do
        command -v "$tool" >/dev/null || x11_die "missing $tool (scripts/install-deps.sh test)"
    done
    X11_TMP=$(mktemp -d /tmp/bw-x11.XXXXXX)
    trap x11_cleanup EXIT
    trap 'exit 3' INT TERM HUP
    g++ -O1 -o "$X11_TMP/x11_probe" "$(dirname "${BASH_SOURCE[0]}")/x11_probe.cpp" -lX11 ||
        x11_die "could not build the probe"
    X11_PROBE="$X11_TMP/x11_probe"
    x11_start_xvfb "$@"
    x11_log "display $DISPLAY, work folder $X11_TMP"
}

# The palette's dark cyan against black: the colour of the four water lines.
X11_WATER=18B4B4

# Pixels of one colour in a region WxH+X+Y. Anti-aliased strokes of a small font seldom
# cover a pixel fully, so colours within 10% count: no other colour of the palette is that
# near the water's.
x11_count_colour() {  # FILE GEOMETRY HEX
    convert "$1" -crop "$2" +repage -fuzz 10% -fill black +opaque "#$3" -fill white -opaque "#$3" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
x11_shot() { import -window root "$1" 2>/dev/null; }

x11_wait_until() {  # SECONDS COMMAND...: true once the command succeeds
    local deadline=$(($(date +%s%N) / 1000000 + $1 * 1000)); shift
    until "$@"; do
        [ $(($(date +%s%N) / 1000000)) -ge $deadline ] && return 1
        sleep 0.1
    done
}

# x11_start_window ARGS...: starts the program; sets PID and WIN (its window, once mapped).
x11_start_window() {
    "$X11_BIN" "$@" >"$X11_TMP/out" 2>"$X11_TMP/err" &
    PID=$!
    X11_PIDS+=("$PID")
    WIN=
    x11_find_window() { WIN=$(xdotool search --onlyvisible --name '^brinewhistle$' 2>/dev/null | head -1); [ -n "$WIN" ]; }
    x11_wait_until 5 x11_find_window
}
x11_gone() { ! kill -0 "$1" 2>/dev/null; }
# Seconds (with a fraction) until the process ended, at most the limit; "" when it lives.
x11_wait_gone() {  # PID SECONDS
    local start=$(date +%s%N)
    x11_wait_until "$2" x11_gone "$1" || return 1
    awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN {printf "%.2f", (b - a) / 1e9}'
}
# Water on screen: enough water-coloured pixels in the region.
x11_water_in() {  # GEOMETRY MINIMUM
    x11_shot "$X11_TMP/poll.png" || return 1
    [ "$(x11_count_colour "$X11_TMP/poll.png" "$1" "$X11_WATER")" -ge "$2" ]
}
