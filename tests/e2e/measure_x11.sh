#!/usr/bin/env bash
# Prints figures of `brinewhistle --root` beside its peer xmatrix on a 1920x1080 Xvfb
# screen, one after the other in one run: CPU seconds of each program and of Xvfb over
# the same interval, and the program's peak resident memory.
# A measurement, not a test: it prints numbers and fails only when it cannot measure.
# Usage: tests/e2e/measure_x11.sh path/to/brinewhistle [seconds]
. "$(dirname "$0")/x11_lib.sh"
x11_setup "${1:-}"
RUN_SECONDS=${2:-20}
XMATRIX=/usr/libexec/xscreensaver/xmatrix
[ -x "$XMATRIX" ] || x11_die "missing $XMATRIX (apt-get install xscreensaver-data-extra)"

# CPU seconds (user + system) a process has used so far.
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.3f", ($14 + $15) / hz}' "/proc/$1/stat"; }

measure() {  # NAME COMMAND...: runs it RUN_SECONDS; sets CPU, XVFB and PEAK_KB
    local name=$1; shift
    "$@" >"$X11_TMP/$name.out" 2>&1 &
    local pid=$!
    X11_PIDS+=("$pid")
    local xvfb_before
    xvfb_before=$(cpu_of "$X11_XVFB_PID")
    sleep "$RUN_SECONDS"
    kill -0 "$pid" 2>/dev/null || x11_die "$name ended early: $(cat "$X11_TMP/$name.out")"
    CPU=$(cpu_of "$pid")
    PEAK_KB=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    XVFB=$(awk -v a="$xvfb_before" -v b="$(cpu_of "$X11_XVFB_PID")" 'BEGIN {printf "%.3f", b - a}')
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    xsetroot -solid black 2>/dev/null || true
    sleep 1
}

measure brinewhistle "$X11_BIN" --root
bw_cpu=$CPU bw_xvfb=$XVFB bw_peak=$PEAK_KB
measure xmatrix "$XMATRIX" --root --delay 100000 --no-trace --no-knock-knock
xm_cpu=$CPU xm_xvfb=$XVFB xm_peak=$PEAK_KB

awk -v s="$RUN_SECONDS" -v bc="$bw_cpu" -v bx="$bw_xvfb" -v bp="$bw_peak" -v mc="$xm_cpu" -v mx="$xm_xvfb" \
    -v mp="$xm_peak" 'BEGIN {
    printf "%d s each at 1920x1080 on Xvfb %s\n", s, ENVIRON["DISPLAY"]
    printf "%-22s %12s %12s %14s\n", "", "program CPU", "Xvfb CPU", "peak RSS"
    printf "%-22s %10.3f s %10.3f s %10.1f MiB\n", "brinewhistle --root", bc, bx, bp / 1024
    printf "%-22s %10.3f s %10.3f s %10.1f MiB\n", "xmatrix (10 frames/s)", mc, mx, mp / 1024
    printf "ratio to xmatrix:      program %.2f, Xvfb %.2f\n", (mc > 0 ? bc / mc : 0), (mx > 0 ? bx / mx : 0)
}'
