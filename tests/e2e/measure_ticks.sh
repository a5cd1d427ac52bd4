#!/usr/bin/env bash
# A benchmark of the program's own work per tick, in instructions rather than seconds, so
# that it repeats whatever else the machine is doing: --fullscreen on a 1920x1080 output
# of sway headless, natively ("native", the layer-shell overlay) and through sway's
# Xwayland ("x11"), each under callgrind. Counting starts once the aquarium shows and has
# run a while, and covers every instruction of the process (the event loop, the protocol
# libraries and the kernel's entry points on our side included) over SECONDS, divided by
# the ticks stepped in that time (the calls of Aquarium::step).
# Usage: tests/e2e/measure_ticks.sh path/to/brinewhistle [SECONDS [CASES]]
# (default 30 s, cases "native x11"). Needs valgrind (callgrind_control). KEEP_DUMP=PREFIX
# keeps each case's dump as PREFIX.CASE, for callgrind_annotate.
. "$(dirname "$0")/wayland_lib.sh"
wl_setup "${1:-}"
SECONDS_RUN=${2:-30}
CASES=${3:-native x11}
for tool in valgrind callgrind_control Xwayland xhost; do
    command -v "$tool" >/dev/null || wl_die "missing $tool"
done
wl_start_sway "xwayland enable" "output HEADLESS-1 mode 1920x1080"
X=$(wl_xwayland_display) || wl_die "sway's Xwayland did not come up"
REAL_BIN=$WL_BIN

# Ticks and instructions of a callgrind dump: the calls of bw::Aquarium::step and the
# total count of instructions.
read_dump() {
    python3 - "$1" <<'EOF'
import re, sys
ticks = total = 0
callee = None
for line in open(sys.argv[1], errors="replace"):
    if line.startswith("cfn="):
        callee = line[4:].strip()
    elif line.startswith("calls=") and callee is not None:
        if re.fullmatch(r"bw::Aquarium::step\(\)", callee):
            ticks += int(line.split()[0][6:])
        callee = None
    elif line.startswith(("summary:", "totals:")):
        total = max(total, int(line.split()[1]))
print(ticks, total)
EOF
}

echo "== instructions per tick of --fullscreen on 1920x1080 (sway $(sway --version | awk '{print $3}')), over $SECONDS_RUN s"
for kind in $CASES; do
    out="$WL_TMP/callgrind.$kind"
    WL_BIN=valgrind
    # --compress-strings=no: every line names its function, for read_dump.
    set -- --tool=callgrind --instr-atstart=no --compress-strings=no --callgrind-out-file="$out" "$REAL_BIN" \
        --fullscreen --seed 11
    if [ "$kind" = x11 ]; then
        DISPLAY=$X WAYLAND_DISPLAY= wl_start "${@:1:5}" --display-server x11 "${@:6}"
        wl_wait_alive 60 wl_x11_window_shown "$PID" fullscreen || { wl_log "$kind: no window ($(wl_said | tail -3))"; wl_end; continue; }
    else
        wl_start "$@"
    fi
    WL_BIN=$REAL_BIN
    if ! wl_wait_alive 60 wl_water_on HEADLESS-1; then
        wl_log "$kind: nothing on screen ($(wl_said | tail -3)); skipped"
        wl_end
        continue
    fi
    sleep 5
    callgrind_control -i on "$PID" >/dev/null
    sleep "$SECONDS_RUN"
    callgrind_control -d "$PID" >/dev/null
    callgrind_control -i off "$PID" >/dev/null
    dump=$(ls "$out".* 2>/dev/null | head -1)
    [ -n "${KEEP_DUMP:-}" ] && cp "$dump" "$KEEP_DUMP.$kind"
    wl_end
    [ -n "$dump" ] || { wl_log "$kind: no callgrind dump"; continue; }
    read -r ticks total <<<"$(read_dump "$dump")"
    if [ "${ticks:-0}" -gt 0 ]; then
        printf '%-7s %d ticks, %d instructions, %d per tick\n' "$kind" "$ticks" "$total" $((total / ticks))
    else
        wl_log "$kind: no ticks counted"
    fi
done
