#!/usr/bin/env bash
# Prints figures of the full-screen saver under Wine on a 1920x1080 Xvfb screen: time
# from launch to the first frame on screen (the first screenshot showing the water
# lines), and the CPU seconds and peak memory of the saver's process over 20 s of /s.
# A measurement, not a test: it prints numbers and fails only when it cannot measure.
# Usage: tests/e2e/measure_saver.sh path/to/brinewhistle.scr [seconds]
. "$(dirname "$0")/wine_lib.sh"
e2e_setup "${1:-}"
RUN_SECONDS=${2:-20}
[ -x /usr/bin/time ] || e2e_die "missing /usr/bin/time (apt-get install time)"

# One start that is not measured, so the server, the desktop process and the file cache
# are warm as they would be on a desktop.
e2e_start /s
win=$(e2e_saver_window) || e2e_die "no saver window"
xdotool windowfocus "$win"
xdotool key a
e2e_wait_exit || e2e_die "the warm-up saver did not end"

# CPU seconds a process has used so far (the X server draws what the saver blits).
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f", ($14 + $15) / hz}' "/proc/$1/stat"; }

xdotool mousemove 960 540
xvfb_before=$(cpu_of "$E2E_XVFB_PID")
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

sleep "$RUN_SECONDS"
win=$(e2e_saver_window) || e2e_die "the saver window went away"
xdotool windowfocus "$win"
xdotool key a
e2e_wait_exit || e2e_die "the saver did not end on a key"
xvfb_after=$(cpu_of "$E2E_XVFB_PID")

read -r user sys peak_kb <"$E2E_TMP/rusage"
awk -v launched="$launched" -v frame="$first_frame" -v run="$RUN_SECONDS" -v user="$user" -v sys="$sys" \
    -v peak="$peak_kb" -v xvfb="$xvfb_before" -v xvfb2="$xvfb_after" 'BEGIN {
    total = frame - launched + run
    printf "launch to first frame:  %.2f s (screenshot polling adds up to ~0.2 s)\n", frame - launched
    printf "saver process CPU:      %.2f s user + %.2f s system over %.1f s of running\n", user, sys, total
    printf "CPU per second:         %.3f s/s\n", (user + sys) / total
    printf "peak resident memory:   %.1f MiB\n", peak / 1024
    printf "X server CPU meanwhile: %.2f s\n", xvfb2 - xvfb
}'
