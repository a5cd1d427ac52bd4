#!/usr/bin/env bash
# Prints figures of the full-screen saver under Wine on a 1920x1080 Xvfb screen, beside
# a peer, xmatrix from xscreensaver-data-extra at ten frames a second, run the same way
# on the same server right after it:
# - time from launch to the saver's first frame on screen (the first screenshot showing
#   the water lines);
# - over RUN_SECONDS of steady running (from SETTLE_SECONDS after the first frame, with
#   no screenshots taken meanwhile), the CPU seconds of the program's own process and of
#   the X server (time on a CPU of every thread, in nanoseconds from schedstat: clock
#   ticks are too coarse for a tenth of a second); for the saver also of the prefix's
#   wineserver and of Wine's other processes (explorer.exe and the services), shown apart;
# - the ratios of the saver's figures to xmatrix's;
# - the saver's CPU and peak memory over its whole life, launch to exit (rusage).
# A measurement, not a test: it prints numbers and fails only when it cannot measure.
# Usage: tests/e2e/measure_saver.sh path/to/brinewhistle.scr [seconds]
. "$(dirname "$0")/wine_lib.sh"
e2e_setup "${1:-}"
RUN_SECONDS=${2:-20}
SETTLE_SECONDS=${SETTLE_SECONDS:-2}
XMATRIX=${XMATRIX:-/usr/libexec/xscreensaver/xmatrix}
[ -x /usr/bin/time ] || e2e_die "missing /usr/bin/time (apt-get install time)"
[ -x "$XMATRIX" ] || e2e_die "missing $XMATRIX (apt-get install xscreensaver-data-extra)"

HZ=$(getconf CLK_TCK)
# Nanoseconds a process's threads have run so far (0 once it is gone).
ns_of() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{total += $1} END {printf "%d\n", total}'; }
ns_of_all() {  # PID...
    local pid
    for pid in "$@"; do ns_of "$pid"; done | awk '{total += $1} END {printf "%d\n", total}'
}
# Wine's processes of this prefix other than the saver: the wineserver (its process is
# named wineserver64 on a 64-bit install) and the *.exe helpers. Found by their
# environment, so another prefix's Wine is never counted.
wine_pids() {  # COMM_FILTER: server | helpers
    local dir pid comm
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$E2E_SAVER_PID" ] && continue
        comm=$(cat "$dir/comm" 2>/dev/null) || continue
        case $1:$comm in server:wineserver* | helpers:*.exe) ;; *) continue ;; esac
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
}
# Wine's helpers come and go with their threads, so they are read from the process's own
# clock ticks, which keep the time of threads that ended. The wineserver lives as long as
# the prefix and is read from schedstat like the saver.
sum_ns() {  # PID...
    local pid total=0 ticks
    for pid in "$@"; do
        ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
        total=$((total + ticks * 1000000000 / HZ))
    done
    echo "$total"
}
seconds() { awk -v t="$1" 'BEGIN {printf "%.3f", t / 1e9}'; }

# One start that is not measured, so the server, the desktop process and the file cache
# are warm as they would be on a desktop.
e2e_start /s
win=$(e2e_saver_window) || e2e_die "no saver window"
xdotool windowfocus "$win"
xdotool key a
e2e_wait_exit || e2e_die "the warm-up saver did not end"

# ---- the saver
xdotool mousemove 960 540
launched=$(date +%s.%N)
/usr/bin/time -f '%U %S %M' -o "$E2E_TMP/rusage" "$WINE64" "$E2E_SCR" /s >"$E2E_TMP/saver.out" 2>&1 &
E2E_SAVER_PID=$!
first_frame=
while e2e_alive; do
    import -window root "$E2E_TMP/poll.png" 2>/dev/null || continue
    now=$(date +%s.%N)
    if [ "$(e2e_count_colour "$E2E_TMP/poll.png" 1920x64+0+96 18B4B4)" -gt 0 ]; then
        first_frame=$now
        break
    fi
    awk -v a="$now" -v b="$launched" 'BEGIN {exit !(a - b > 30)}' && break
done
[ -n "$first_frame" ] || e2e_die "no frame with water lines within 30 s"
sleep "$SETTLE_SECONDS"

# /usr/bin/time runs the saver as its child: its pid is the one to read.
saver_pid=$(pgrep -P "$E2E_SAVER_PID" | head -1)
[ -n "$saver_pid" ] || e2e_die "cannot find the saver's process"
server_pids=$(wine_pids server)
helper_pids=$(wine_pids helpers)
# shellcheck disable=SC2086
{
    s0=$(ns_of "$saver_pid"); x0=$(ns_of "$E2E_XVFB_PID")
    w0=$(ns_of_all $server_pids); h0=$(sum_ns $helper_pids)
    sleep "$RUN_SECONDS"
    s1=$(ns_of "$saver_pid"); x1=$(ns_of "$E2E_XVFB_PID")
    w1=$(ns_of_all $server_pids); h1=$(sum_ns $helper_pids)
}
win=$(e2e_saver_window) || e2e_die "the saver window went away"
xdotool windowfocus "$win"
xdotool key a
e2e_wait_exit || e2e_die "the saver did not end on a key"
ended=$(date +%s.%N)

# ---- the peer, on the same server
"$XMATRIX" --root --delay 100000 --no-trace --no-knock-knock >"$E2E_TMP/xmatrix.out" 2>&1 &
peer_pid=$!
sleep "$SETTLE_SECONDS"
kill -0 "$peer_pid" 2>/dev/null || e2e_die "xmatrix did not run (see $E2E_TMP/xmatrix.out)"
p0=$(ns_of "$peer_pid"); px0=$(ns_of "$E2E_XVFB_PID")
sleep "$RUN_SECONDS"
p1=$(ns_of "$peer_pid"); px1=$(ns_of "$E2E_XVFB_PID")
kill "$peer_pid" 2>/dev/null
wait "$peer_pid" 2>/dev/null

read -r user sys peak_kb <"$E2E_TMP/rusage"
saver=$(seconds $((s1 - s0))); xvfb=$(seconds $((x1 - x0)))
server=$(seconds $((w1 - w0))); helpers=$(seconds $((h1 - h0)))
peer=$(seconds $((p1 - p0))); peer_xvfb=$(seconds $((px1 - px0)))
awk -v launched="$launched" -v frame="$first_frame" -v ended="$ended" -v run="$RUN_SECONDS" \
    -v user="$user" -v sys="$sys" -v peak="$peak_kb" -v saver="$saver" -v xvfb="$xvfb" -v server="$server" \
    -v helpers="$helpers" -v peer="$peer" -v peerx="$peer_xvfb" 'BEGIN {
    printf "launch to first frame:  %.2f s (screenshot polling adds up to ~0.2 s)\n", frame - launched
    printf "CPU seconds over %d s of steady running at 1920x1080:\n", run
    printf "  %-34s %8s %8s\n", "", "program", "Xvfb"
    printf "  %-34s %8.3f %8.3f\n", "brinewhistle.scr /s under Wine", saver, xvfb
    printf "  %-34s %8.3f %8.3f\n", "xmatrix --root, 10 frames/s", peer, peerx
    printf "  %-34s %8s %8s\n", "saver / xmatrix", \
        (peer > 0 ? sprintf("%.2f", saver / peer) : "-"), (peerx > 0 ? sprintf("%.2f", xvfb / peerx) : "-")
    printf "  besides the saver: wineserver %.3f s, other Wine processes %.3f s\n", server, helpers
    printf "saver whole life:       %.2f s user + %.2f s system over %.1f s, peak resident %.1f MiB\n", \
        user, sys, ended - launched, peak / 1024
}'
