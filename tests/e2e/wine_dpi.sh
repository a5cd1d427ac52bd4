#!/usr/bin/env bash
# The saver at 96, 144 and 192 DPI under Wine (HKCU\Control Panel\Desktop LogPixels) on a
# 3840x2160 Xvfb screen: the full-screen cells grow with the DPI (the first font height is
# 16 x DPI / 96), and the configuration dialog grows with it with nothing cut off. (A DPI
# change while the dialog is open cannot be made here: Wine changes no DPI at run time and
# does not carry a WM_DPICHANGED rectangle from another process.)
#
# Each DPI gets a Wine session of its own, as a new DPI takes a sign-in on Windows. Wine 8
# gives the monitor whatever LogPixels says when a program starts; Wine 10 gives it the
# DPI its desktop had when it listed the displays (winex11 passes that process's system
# DPI as the monitor's), while each new program still reads LogPixels as the system DPI.
# A per-monitor aware saver rightly follows the monitor, so without a new session its
# cells would stay at 96 DPI while Wine 10 lays out its dialog for the system DPI.
# Prints the cell size and the dialog's size at each DPI.
# Usage: tests/e2e/wine_dpi.sh path/to/brinewhistle.scr
. "$(dirname "$0")/wine_lib.sh"
XVFB_SCREEN=3840x2160x24 e2e_setup "${1:-}"

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || e2e_die "missing $CXX (apt-get install g++-mingw-w64-x86-64-posix)"
"$CXX" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static "$(dirname "$0")/dialog_probe.cpp" \
    -o "$E2E_TMP/dialog_probe.exe" -luser32 -lgdi32 >"$E2E_TMP/probe-build.log" 2>&1 ||
    e2e_die "could not build the dialog probe (see $E2E_TMP/probe-build.log)"
dialog() { "$WINE64" "$E2E_TMP/dialog_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

WATER=18B4B4
E2E_POINTER="1920 1080"

# The pixels of the water colour, white on black, in region GEOMETRY of FILE, squeezed to
# SIZE (1xN: one value per pixel line; Nx1: one per pixel column), as ImageMagick text.
water_profile() {  # FILE GEOMETRY SIZE
    convert "$1" -crop "$2" +repage -fill black +opaque "#$WATER" -fill white -opaque "#$WATER" \
        -scale "$3!" -depth 16 txt:-
}
# The indices of the lines (AXIS y) or columns (AXIS x) of a profile that hold any water.
wet_lines() {  # AXIS
    awk -F'[,: ]+' -v axis="$1" 'NR > 1 && $0 !~ /#000000/ {print axis == "x" ? $1 : $2}'
}
# The most common step between the starts of runs of consecutive indices.
run_period() {
    awk '{ if (NR == 1 || $1 != last + 1) { if (NR > 1) step[$1 - start]++; start = $1 } last = $1 }
        END { for (s in step) if (step[s] > best) { best = step[s]; period = s } print period + 0 }'
}

# The middle of the steps between the starts of the first four runs: the four water rows
# ('~', then three of '^', whose '$' are see-through), whatever cyan fish swim below them.
water_rows_period() {
    awk '{ if (NR == 1 || $1 != last + 1) { if (++runs <= 4) start[runs] = $1 } last = $1 }
        END { if (runs < 4) { print 0; exit }
              for (i = 1; i <= 3; i++) step[i] = start[i + 1] - start[i]
              for (i = 1; i <= 3; i++) for (j = i + 1; j <= 3; j++) if (step[j] < step[i]) { t = step[i]; step[i] = step[j]; step[j] = t }
              print step[2] }'
}

# "W H" of the cells of a full-screen picture, read from the water lines: the four water
# rows repeat every cell height, and the glyphs of the top line, which runs across the
# screen, every cell width.
cell_size() {  # FILE
    local h w top
    h=$(water_profile "$1" 3840x800+0+0 1x800 | wet_lines y | water_rows_period)
    top=$(water_profile "$1" 3840x800+0+0 1x800 | wet_lines y | head -1)
    w=$(water_profile "$1" "3840x3+0+$((top + 1))" 3840x1 | wet_lines x | run_period)
    echo "$w $h"
}

declare -A CELL_H DIALOG_W DIALOG_H
for dpi in 96 144 192; do
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1 ||
        e2e_die "could not set LogPixels"
    e2e_new_session
    e2e_reg_clear
    e2e_start /s
    if win=$(e2e_saver_window); then
        geometry=$(e2e_geometry "$win")
        [ "$geometry" = "3840x2160+0+0" ] && e2e_pass "$dpi DPI: /s covers the screen" || e2e_fail "$dpi DPI: /s window is $geometry"
        sleep 2
        e2e_screenshot "$E2E_TMP/full-$dpi.png"
        [ -n "${E2E_KEEP:-}" ] && cp "$E2E_TMP/full-$dpi.png" "${E2E_KEEP}/full-$dpi.png"
        read -r cw ch < <(cell_size "$E2E_TMP/full-$dpi.png")
        e2e_log "$dpi DPI on 3840x2160: cells ${cw}x$ch px"
        CELL_H[$dpi]=$ch
    else
        e2e_fail "$dpi DPI: /s showed no window"
    fi
    e2e_stop

    e2e_start /c
    if dialog wait | grep -q '^DIALOG'; then
        size=$(dialog rects | awk '/^WINDOW/ {print $4 "x" $5}')
        e2e_log "$dpi DPI: the dialog is $size"
        DIALOG_W[$dpi]=${size%x*}
        DIALOG_H[$dpi]=${size#*x}
        clipped=$(dialog clipped)
        grep -q '^CLIPPED-CHECKED [1-9]' <<<"$clipped" && ! grep -q '^CLIPPED [0-9]' <<<"$clipped" &&
            e2e_pass "$dpi DPI: nothing in the dialog is cut off" || e2e_fail "$dpi DPI: $(tr '\n' ';' <<<"$clipped")"
        dialog cancel
        e2e_expect_ended "$dpi DPI: Cancel"
    else
        e2e_fail "$dpi DPI: /c showed no dialog"
    fi
    e2e_stop
done

# The first font height is 16 x DPI / 96 where the fit keeps it; at 96 DPI the fit grows
# the cells a little to keep the grid below 300 columns on this wide screen.
for dpi in 144 192; do
    want=$((16 * dpi / 96))
    got=${CELL_H[$dpi]:-0}
    [ $((got - want)) -ge -2 ] && [ $((got - want)) -le 2 ] && e2e_pass "$dpi DPI: cells $got px high (font $want)" ||
        e2e_fail "$dpi DPI: cells $got px high, expected about $want"
done
[ "${CELL_H[96]:-99}" -le 20 ] && e2e_pass "96 DPI: cells ${CELL_H[96]:-?} px high, as before" ||
    e2e_fail "96 DPI: cells ${CELL_H[96]:-?} px high"

# The dialog is laid out in dialog units of its font, whose metrics do not grow exactly
# with the DPI: within a tenth of DPI / 96 times its size at 96 DPI. (A dialog scaled twice,
# or measured in another DPI's pixels, is off by a third or more.)
for dpi in 144 192; do
    for side in W H; do
        declare -n sizes="DIALOG_$side"
        base=${sizes[96]:-0}
        got=${sizes[$dpi]:-0}
        want=$((base * dpi / 96))
        [ "$base" -gt 0 ] && [ $(((got - want) * 10)) -ge $((-want)) ] && [ $(((got - want) * 10)) -le "$want" ] &&
            e2e_pass "$dpi DPI: dialog $side $got px, $((got * 100 / base))% of 96 DPI's (DPI ratio $((dpi * 100 / 96))%)" ||
            e2e_fail "$dpi DPI: dialog $side $got px, expected about $want (96 DPI's $base x $dpi / 96)"
        unset -n sizes
    done
done

e2e_finish
