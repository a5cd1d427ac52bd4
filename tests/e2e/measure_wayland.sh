#!/usr/bin/env bash
# Measures (prints, asserts nothing) what the Wayland client costs under sway headless
# with the pixman renderer, against our own X11 path under sway's Xwayland in the same
# run: CPU over 20 s of --fullscreen on a 1920x1080 output at scale 1 and 2, of the
# program and of the compositor (and Xwayland); CPU over 10 s of a --window hidden on
# another workspace; peak memory (VmHWM) of --fullscreen on a 3840x2160 output at scale 2
# (and 1).
# Not part of scripts/test.sh: it takes about three minutes and its figures are for
# people. Usage: tests/e2e/measure_wayland.sh path/to/brinewhistle [SECONDS]
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
SECONDS_RUN=${2:-20}
command -v Xwayland >/dev/null || wl_die "missing Xwayland (package xwayland)"
command -v xhost >/dev/null || wl_die "missing xhost (x11-xserver-utils)"
wl_start_sway "xwayland enable" "output HEADLESS-1 mode 1920x1080"
X=$(wl_xwayland_display) || wl_die "sway's Xwayland did not come up"
XWAYLAND_PID=$(pgrep -g "$WL_SWAY_PID" -x Xwayland | head -1)
[ -n "$XWAYLAND_PID" ] || wl_die "no Xwayland process under sway"
HZ=$(getconf CLK_TCK)
seconds() { awk -v t="$1" -v hz="$HZ" 'BEGIN {printf "%.2f", t / hz}'; }

# start_as native|x11 ARGS...: the program on Wayland, or forced onto sway's Xwayland.
start_as() {
    local kind=$1; shift
    if [ "$kind" = native ]; then wl_start "$@"
    else DISPLAY=$X WAYLAND_DISPLAY= wl_start --display-server x11 "$@"; fi
}

# cpu_case KIND SCALE: CPU seconds of the program, sway and Xwayland over the run.
cpu_case() {
    local kind=$1 scale=$2 p0 s0 x0 p1 s1 x1
    swaymsg output HEADLESS-1 scale "$scale" >/dev/null
    start_as "$kind" --fullscreen --seed 11
    if ! wl_wait_until 15 wl_water_on HEADLESS-1; then
        wl_log "$kind scale $scale: no water on screen ($(wl_said | head -c 200)); skipped"
        wl_end; return
    fi
    sleep 1
    p0=$(wl_cpu_ticks "$PID"); s0=$(wl_cpu_ticks "$WL_SWAY_PID"); x0=$(wl_cpu_ticks "$XWAYLAND_PID")
    sleep "$SECONDS_RUN"
    p1=$(wl_cpu_ticks "$PID"); s1=$(wl_cpu_ticks "$WL_SWAY_PID"); x1=$(wl_cpu_ticks "$XWAYLAND_PID")
    printf '%-7s scale %s: program %6s s  sway %6s s  Xwayland %6s s  total %6s s  (over %s s)\n' "$kind" "$scale" \
        "$(seconds $((p1 - p0)))" "$(seconds $((s1 - s0)))" "$(seconds $((x1 - x0)))" \
        "$(seconds $((p1 - p0 + s1 - s0 + x1 - x0)))" "$SECONDS_RUN"
    wl_end
}

echo "== CPU of --fullscreen on one 1920x1080 output (sway $(sway --version | awk '{print $3}'), pixman)"
for scale in 1 2; do
    cpu_case native "$scale"
    cpu_case x11 "$scale"
done
swaymsg output HEADLESS-1 scale 1 >/dev/null

echo "== CPU of --window on another workspace, per 10 s"
for kind in native x11; do
    start_as "$kind" --window --seed 12
    if wl_wait_until 15 wl_water_on HEADLESS-1; then
        swaymsg workspace 2 >/dev/null
        sleep 1
        printf '%-7s hidden: program %s s per 10 s\n' "$kind" "$(seconds "$(wl_cpu_over "$PID" 10)")"
        swaymsg workspace 1 >/dev/null
    else
        wl_log "$kind --window: no water on screen; skipped"
    fi
    wl_end
done

echo "== peak memory (VmHWM) of --fullscreen on a 3840x2160 output"
# At scale 2 Xwayland gives X11 clients a 1920x1080 screen that sway doubles, so the X11
# path is also measured at scale 1, where it draws the same pixels as the native one.
for scale in 2 1; do
    swaymsg output HEADLESS-1 mode 3840x2160 scale "$scale" >/dev/null
    for kind in native x11; do
        start_as "$kind" --fullscreen --seed 13
        if wl_wait_until 20 wl_water_on HEADLESS-1; then
            sleep 5
            printf '%-7s scale %s: VmHWM %s\n' "$kind" "$scale" "$(awk '/VmHWM/ {print $2, $3}' "/proc/$PID/status")"
        else
            wl_log "$kind scale $scale: no water on screen; skipped"
        fi
        wl_end
    done
done
