#!/usr/bin/env bash
# The Wayland saver's shared memory with N outputs of 7680x4320 under sway headless
# (default 8): the peak of its buffers and of its resident memory, beside the ceiling of
# all outputs together, and whether every output shows water. A figure, not a test.
# Usage: tests/e2e/measure_wayland_memory.sh path/to/brinewhistle [N]
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
outputs=${2:-8}
wl_start_sway
swaymsg output HEADLESS-1 mode 7680x4320 >/dev/null
for ((i = 2; i <= outputs; i++)); do
    name=$(wl_add_output 7680x4320) && swaymsg output "$name" position $(((i - 1) * 7680)) 0 >/dev/null
done
wl_start --fullscreen --seed 6
shared() {
    awk '/memfd:brinewhistle/ {m = 1; next} /^[0-9a-f]+-[0-9a-f]+ / {m = 0} m && /^Size:/ {kb += $2} END {print kb * 1024}' \
        "/proc/$PID/smaps" 2>/dev/null
}
peak=0
for ((i = 0; i < 60; i++)); do
    now=$(shared)
    [ "${now:-0}" -gt "$peak" ] && peak=$now
    sleep 0.25
done
resident=$(awk '/VmHWM/ {print $2 * 1024}' "/proc/$PID/status")
watered=0
for name in $(wl_outputs); do wl_water_on "$name" && watered=$((watered + 1)); done
echo "$outputs outputs of 7680x4320: buffers $peak bytes at the peak (ceiling $((2 * 7680 * 4320 * 4))), resident $resident bytes at the peak, water on $watered of them"
wl_end
