#!/usr/bin/env bash
# Measures (prints, asserts nothing) what --fullscreen costs under sway headless with the
# pixman renderer on a 1920x1080 output: natively as the layer-shell overlay ("native")
# and as a full-screen xdg toplevel ("xdg"), against our own X11 path through sway's
# Xwayland ("x11"), all in one run. On request also "unshaped": the overlay with each
# commit damaging the whole buffer, for what the damage shaping costs on this sway.
# - CPU: nanoseconds of every thread of the program, sway and Xwayland (schedstat) over
#   SECONDS of each case. The cases alternate with sway left idle ("idle"), in an order
#   that turns each round, ROUNDS times; each figure is the median of its rounds. What
#   the idle compositor spends (its own timers) is printed apart and taken off the others.
# - sway's copies: pixman_tally.so (built beside the program) preloaded into sway counts
#   the pixels it copies from clients' buffers and fills, per frame it draws.
# The X11 case takes no picture before its window is shown full screen: a screenshot
# taken earlier makes sway composite that window instead of scanning it out.
# Then the CPU of a --window hidden on another workspace, and the peak memory (VmHWM) of
# --fullscreen on a 3840x2160 output.
# Not part of scripts/test.sh: its figures are for people. It takes about ROUNDS x
# ((CASES + 1) x SECONDS + 15) s per scale. Usage:
#   tests/e2e/measure_wayland.sh path/to/brinewhistle [ROUNDS [SECONDS [SCALES [CASES]]]]
# (defaults 5 rounds of 10 s at scale 1; SCALES a list such as "1 2"; CASES a list of
# the cases above, "native xdg x11" unless given).
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
ROUNDS=${2:-5}
SECONDS_RUN=${3:-10}
SCALES=${4:-1}
CASES=${5:-native xdg x11}
for kind in $CASES; do
    case $kind in native | xdg | x11 | unshaped) ;; *) wl_die "unknown case $kind (native, xdg, x11, unshaped)" ;; esac
done
command -v Xwayland >/dev/null || wl_die "missing Xwayland (package xwayland)"
command -v xhost >/dev/null || wl_die "missing xhost (x11-xserver-utils)"
TALLY_LIB=$(dirname "$WL_BIN")/pixman_tally.so
[ -r "$TALLY_LIB" ] || wl_die "missing $TALLY_LIB (built with the tests)"
TALLY="$WL_TMP/tally"
: >"$TALLY" && chmod 666 "$TALLY"
WL_SWAY_ENV="LD_PRELOAD=$TALLY_LIB BW_PIXMAN_TALLY=$TALLY" wl_start_sway "xwayland enable" "output HEADLESS-1 mode 1920x1080"
X=$(wl_xwayland_display) || wl_die "sway's Xwayland did not come up"
XWAYLAND_PID=$(pgrep -g "$WL_SWAY_PID" -x Xwayland | head -1)
[ -n "$XWAYLAND_PID" ] || wl_die "no Xwayland process under sway"
RESULTS="$WL_TMP/results"
: >"$RESULTS"

# The six counters of the tally: frames, copied, filled, copy calls, fill calls, frames
# that copied.
tally() { python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(48); print(*struct.unpack("<6Q", d.ljust(48, b"\0")))' "$TALLY"; }

# start_case CASE ARGS...: the program on Wayland (native, xdg) or forced onto sway's
# Xwayland (x11); true once it shows the aquarium.
start_case() {
    local kind=$1; shift
    case $kind in
        native) wl_start "$@" ;;
        xdg) BW_TEST_NO_LAYER_SHELL=1 wl_start "$@" ;;
        unshaped) BW_TEST_UNSHAPED_DAMAGE=1 wl_start "$@" ;;
        x11) DISPLAY=$X WAYLAND_DISPLAY= wl_start --display-server x11 "$@"
             local full=; [ "$1" = --fullscreen ] && full=fullscreen
             wl_wait_alive 15 wl_x11_window_shown "$PID" $full || return 1 ;;
    esac
    wl_wait_alive 15 wl_water_on HEADLESS-1
}

# sample CASE SCALE ROUND: one line of results over SECONDS_RUN, of whatever runs now.
sample() {
    local p0=0 p1=0 s0 s1 x0 x1 t0 t1
    [ "$1" != idle ] && p0=$(wl_cpu_ns "$PID")
    s0=$(wl_cpu_ns "$WL_SWAY_PID"); x0=$(wl_cpu_ns "$XWAYLAND_PID"); t0=$(tally)
    sleep "$SECONDS_RUN"
    [ "$1" != idle ] && p1=$(wl_cpu_ns "$PID")
    s1=$(wl_cpu_ns "$WL_SWAY_PID"); x1=$(wl_cpu_ns "$XWAYLAND_PID"); t1=$(tally)
    echo "$2 $1 $3 $((p1 - p0)) $((s1 - s0)) $((x1 - x0)) $t0 $t1" >>"$RESULTS"
}

run_case() {  # CASE SCALE ROUND
    if [ "$1" = idle ]; then
        sample idle "$2" "$3"
        return
    fi
    if ! start_case "$1" --fullscreen --seed 11; then
        wl_log "$1 scale $2: nothing on screen ($(wl_said | head -c 200)); skipped"
        wl_end
        return
    fi
    sleep 1
    sample "$1" "$2" "$3"
    wl_end
}

echo "== --fullscreen on one 1920x1080 output (sway $(sway --version | awk '{print $3}'), pixman), $ROUNDS rounds of $SECONDS_RUN s"
read -r -a cases <<<"idle $CASES"
for scale in $SCALES; do
    swaymsg output HEADLESS-1 scale "$scale" >/dev/null
    for ((round = 0; round < ROUNDS; round++)); do
        for ((i = 0; i < ${#cases[@]}; i++)); do
            run_case "${cases[$(((i + round) % ${#cases[@]}))]}" "$scale" "$round"
        done
    done
done
swaymsg output HEADLESS-1 scale 1 >/dev/null

python3 - "$RESULTS" "$SECONDS_RUN" <<'EOF'
import statistics, sys
from collections import defaultdict
rows = defaultdict(list)
for line in open(sys.argv[1]):
    f = line.split()
    scale, case = f[0], f[1]
    program, sway, xwayland = (int(v) for v in f[3:6])
    before, after = [int(v) for v in f[6:12]], [int(v) for v in f[12:18]]
    d = [a - b for a, b in zip(after, before)]
    rows[scale, case].append(dict(program=program, sway=sway, xwayland=xwayland,
                                  frames=d[5], copied=d[1], filled=d[2]))
seconds = float(sys.argv[2])
def med(scale, case, key):
    values = [r[key] for r in rows.get((scale, case), [])]
    return statistics.median(values) if values else None
ms = lambda ns: ns / 1e6 / seconds  # ms of CPU per second
for scale in sorted({s for s, _ in rows}):
    print(f"-- scale {scale}: CPU in ms per second (median of {len(rows.get((scale, 'idle'), []))} rounds)")
    idle = {k: med(scale, "idle", k) or 0 for k in ("sway", "xwayland")}
    print(f"{'idle':7} sway {ms(idle['sway']):7.2f}  Xwayland {ms(idle['xwayland']):6.2f}")
    above = {}
    for case in ("native", "xdg", "unshaped", "x11"):
        if (scale, case) not in rows:
            if case == "unshaped":
                continue
            print(f"{case:7} not measured")
            continue
        # The sum per round, then its median: the parts' medians need not add up.
        totals = [r["program"] + r["sway"] + r["xwayland"] - idle["sway"] - idle["xwayland"] for r in rows[scale, case]]
        above[case] = statistics.median(totals)
        frames = med(scale, case, "frames")
        copied = [r["copied"] / r["frames"] for r in rows[scale, case] if r["frames"]]
        filled = [r["filled"] / r["frames"] for r in rows[scale, case] if r["frames"]]
        print(f"{case:7} program {ms(med(scale, case, 'program')):7.2f}  sway {ms(med(scale, case, 'sway')):7.2f}  "
              f"Xwayland {ms(med(scale, case, 'xwayland')):6.2f}  above idle {ms(above[case]):7.2f}  |  sway frames "
              f"{frames / seconds:5.1f}/s, copies {statistics.median(copied) if copied else 0:9.0f} px and fills "
              f"{statistics.median(filled) if filled else 0:9.0f} px a frame")
    if "x11" in above and above["x11"] > 0:
        for case in ("native", "xdg", "unshaped"):
            if case in above:
                print(f"ratio {case}/x11 above idle: {above[case] / above['x11']:.2f}")
EOF

echo "== CPU of --window on another workspace, ms per second over $SECONDS_RUN s"
for kind in native x11; do
    if start_case "$kind" --window --seed 12; then
        swaymsg workspace 2 >/dev/null
        sleep 1
        p0=$(wl_cpu_ns "$PID"); sleep "$SECONDS_RUN"; p1=$(wl_cpu_ns "$PID")
        printf '%-7s hidden: program %.2f ms per second\n' "$kind" "$(awk -v d=$((p1 - p0)) -v s="$SECONDS_RUN" 'BEGIN {print d / 1e6 / s}')"
        swaymsg workspace 1 >/dev/null
    else
        wl_log "$kind --window: nothing on screen; skipped"
    fi
    wl_end
done

echo "== peak memory (VmHWM) of --fullscreen on a 3840x2160 output"
# At scale 2 Xwayland gives X11 clients a 1920x1080 screen that sway doubles, so the X11
# path is also measured at scale 1, where it draws the same pixels as the native one.
for scale in 2 1; do
    swaymsg output HEADLESS-1 mode 3840x2160 scale "$scale" >/dev/null
    for kind in native x11; do
        if start_case "$kind" --fullscreen --seed 13; then
            sleep 5
            printf '%-7s scale %s: VmHWM %s\n' "$kind" "$scale" "$(awk '/VmHWM/ {print $2, $3}' "/proc/$PID/status")"
        else
            wl_log "$kind scale $scale: nothing on screen; skipped"
        fi
        wl_end
    done
done
