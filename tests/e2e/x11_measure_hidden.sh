#!/usr/bin/env bash
# Prints the CPU time of `brinewhistle --window` (1920x1080, on a 1920x1080 Xvfb screen)
# over the same interval while visible and while unmapped, and of the hack while
# its window is unmapped, as XScreenSaver does between hacks; and Xvfb's CPU time in each.
# A measurement, not a test: it prints numbers and fails only when it cannot measure.
# Usage: tests/e2e/x11_measure_hidden.sh path/to/brinewhistle [seconds]
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}" -dpi 96
RUN_SECONDS=${2:-15}

# CPU seconds (user + system) a process has used so far, from its threads' schedstat.
cpu_of() { awk '{s += $1} END {printf "%.3f", s / 1e9}' /proc/"$1"/task/*/schedstat; }
over() {  # PID: CPU seconds of PID and of Xvfb over RUN_SECONDS
    local a x
    a=$(cpu_of "$1"); x=$(cpu_of "$X11_XVFB_PID")
    sleep "$RUN_SECONDS"
    awk -v a="$a" -v b="$(cpu_of "$1")" -v x="$x" -v y="$(cpu_of "$X11_XVFB_PID")" \
        'BEGIN {printf "%7.3f s (Xvfb %7.3f s)", b - a, y - x}'
}

"$X11_BIN" --window --geometry 1920x1080 --seed 2 >"$X11_TMP/out" 2>&1 &
PID=$!
X11_PIDS+=("$PID")
find_window() { WIN=$(xdotool search --onlyvisible --name '^brinewhistle$' 2>/dev/null | head -1); [ -n "$WIN" ]; }
x11_wait_until 5 find_window || x11_die "no window: $(cat "$X11_TMP/out")"
sleep 1
visible=$(over "$PID")
xdotool windowunmap "$WIN"
sleep 0.5
hidden=$(over "$PID")
kill -TERM "$PID"

"$X11_PROBE" make 1920x1080 $((2 * RUN_SECONDS + 10)) >"$X11_TMP/probe" &
X11_PIDS+=("$!")
probe_answered() { grep -q '^0x' "$X11_TMP/probe"; }
x11_wait_until 5 probe_answered || x11_die "the probe made no window"
"$X11_BIN" --window-id "$(cat "$X11_TMP/probe")" --seed 2 >"$X11_TMP/out" 2>&1 &
PID=$!
X11_PIDS+=("$PID")
sleep 1.5
hack_visible=$(over "$PID")
xdotool windowunmap "$(cat "$X11_TMP/probe")"
sleep 0.5
hack_hidden=$(over "$PID")

echo "CPU over $RUN_SECONDS s, 1920x1080 on Xvfb $DISPLAY"
echo "  --window visible:     $visible"
echo "  --window unmapped:    $hidden"
echo "  hack visible:         $hack_visible"
echo "  hack window unmapped: $hack_hidden"
