#!/usr/bin/env bash
# End-to-end checks of the configuration dialog of brinewhistle.scr under Wine on a
# 1920x1080 Xvfb screen: its controls and live preview, the fish-count validation
# messages, the settings written after OK (and not after a cancel), the resize rules,
# the key-code echo, the about box, and no GDI objects lost over a storm of resizes.
# Clicks, drags and keys are real X input; a small probe of ours (dialog_probe.cpp,
# built here) reads back what the dialog holds and counts its process's GDI objects.
# Usage: tests/e2e/wine_dialog.sh BUILD_ROOT   (BUILD_ROOT/win-x64/brinewhistle.scr)
#    or: tests/e2e/wine_dialog.sh path/to/brinewhistle.scr   (as the other wine_*.sh)
. "$(dirname "$0")/wine_lib.sh"

ROOT=${1:-}
[ -n "$ROOT" ] || e2e_die "usage: $0 BUILD_ROOT (the folder that holds win-x64/brinewhistle.scr)"
if [ -f "$ROOT" ]; then SCR=$ROOT; else SCR="$ROOT/win-x64/brinewhistle.scr"; fi
[ -f "$SCR" ] || e2e_die "no $SCR: build it with cmake -S <source> -B $ROOT/win-x64 -DCMAKE_TOOLCHAIN_FILE=<source>/cmake/mingw-x86_64.cmake"
e2e_setup "$SCR"

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || e2e_die "missing $CXX (apt-get install g++-mingw-w64-x86-64-posix)"
PROBE="$E2E_TMP/dialog_probe.exe"
"$CXX" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static "$(dirname "$0")/dialog_probe.cpp" \
    -o "$PROBE" -luser32 -lgdi32 >"$E2E_TMP/probe-build.log" 2>&1 ||
    e2e_die "could not build the dialog probe (see $E2E_TMP/probe-build.log)"

# There is no window manager: Wine then draws the caption and frame itself and runs its
# own sizing loop, which is what a drag of the frame needs.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    e2e_die "could not switch Wine to unmanaged windows"

REGKEY='HKCU\Software\VANTOR\Brinewhistle\param'
WATER=18B4B4

probe() { "$WINE64" "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# Control geometry of the running dialog, in screen pixels: X[id] Y[id] W[id] H[id];
# the outer window as WX WY WW WH, the client area as CX CY CW CH.
declare -A X Y W H
read_rects() {
    local kind id x y w h
    X=() Y=() W=() H=()
    while read -r kind id x y w h; do
        case $kind in
            WINDOW) WX=$id WY=$x WW=$y WH=$w ;;
            CLIENT) CX=$id CY=$x CW=$y CH=$w ;;
            CONTROL) X[$id]=$x Y[$id]=$y W[$id]=$w H[$id]=$h ;;
        esac
    done < <(probe rects)
}

# start_dialog ARGS...: runs the saver with these arguments and waits for its dialog.
start_dialog() {
    e2e_start "$@"
    if ! probe wait | grep -q '^DIALOG'; then
        e2e_fail "\"$*\" showed no dialog titled brinewhistle"
        return 1
    fi
    read_rects
    # The first preview frames come from the 75 ms timer.
    sleep 1
    return 0
}

pointer_to() { xdotool mousemove "$1" "$2"; sleep 0.3; }
click_at() { pointer_to "$1" "$2"; xdotool click 1; sleep 0.5; }
click_control() { click_at $((X[$1] + W[$1] / 2)) $((Y[$1] + H[$1] / 2)); }
drag() {  # FROM_X FROM_Y TO_X TO_Y
    pointer_to "$1" "$2"
    xdotool mousedown 1; sleep 0.3
    xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); sleep 0.3
    xdotool mousemove "$3" "$4"; sleep 0.3
    xdotool mouseup 1; sleep 1
}

text_of() { probe text "$1" | sed 's/^TEXT //'; }
checked_of() { probe checked "$1" | awk '{print $2}'; }
msgbox_text() { probe msgbox | sed 's/^MSGBOX //'; }

# Replaces the fish count with real keys: click, empty the field, type.
type_fish_count() {
    click_control 1002
    xdotool key End
    xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    [ -n "$1" ] && xdotool type "$1"
    sleep 0.3
}

# Pixels of the water colour in the upper half of the preview, split into four columns
# ("a b c d"): the water lines run the whole width, a fish of that colour does not. How
# many pixels of a glyph have exactly that colour differs about ninefold between the fonts
# Wine may find, so a few in each quarter is the test: a picture without water has none.
water_quarters() {  # SCREENSHOT
    local quarter=$((W[1004] / 4)) height=$((H[1004] / 2)) q out=""
    for q in 0 1 2 3; do
        out+="$(e2e_count_colour "$1" "${quarter}x${height}+$((X[1004] + q * quarter))+${Y[1004]}" $WATER) "
    done
    echo "$out"
}
water_across() {  # "a b c d" -> true when every quarter has water
    local n
    for n in $1; do [ "$n" -ge 5 ] || return 1; done
    return 0
}

reg_value() {  # NAME -> decimal value, or "missing"
    local hex
    hex=$("$WINE64" reg query "$REGKEY" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name {print $3}')
    if [ -n "$hex" ]; then echo $((hex)); else echo missing; fi
}
reg_values() { echo "$(reg_value nbpoisson) $(reg_value sansEau) $(reg_value exitOnlyOnESC)"; }

expect_dialog() {  # PASS_TEXT FAIL_TEXT: the dialog is still open
    if probe wait | grep -q '^DIALOG'; then e2e_pass "$1"; else e2e_fail "$2"; fi
}
expect_eq() {  # WHAT ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then e2e_pass "$1: $2"; else e2e_fail "$1: got '$2', expected '$3'"; fi
}

# ---- The dialog, its controls and the live preview -------------------------------------
e2e_reg_clear
if start_dialog /c; then
    e2e_pass "/c shows the dialog \"brinewhistle\""
    missing=""
    for id in 1002 1005 1006 1007 1 2 -1 1004; do [ -n "${W[$id]:-}" ] || missing+=" $id"; done
    expect_eq "controls 1002 1005 1006 1007 1 2 -1 1004, missing" "${missing:-none}" none
    expect_eq "fish count shows the default" "$(text_of 1002)" 6
    expect_eq "water box starts clear" "$(checked_of 1005)" 0
    expect_eq "Escape box starts clear" "$(checked_of 1006)" 0
    expect_eq "label" "$(text_of -1)" "Number of fish"
    expect_eq "check box label has two lines" "$(text_of 1005)" 'Hide the\nwater'
    credits=$(text_of 1004)
    case $credits in
        'brinewhistle for Windows V1.3 by the brinewhistle team\r\n'*) e2e_pass "control 1004 holds the credits" ;;
        *) e2e_fail "control 1004 holds '$credits'" ;;
    esac
    expect_eq "credits: CR LF line breaks" "$(grep -o '\\r\\n' <<<"$credits" | wc -l)" 4

    # 7 dialog units of the 315 across and 141 down, in pixels, give or take rounding.
    right=$((CX + CW - X[1004] - W[1004]))
    bottom=$((CY + CH - Y[1004] - H[1004]))
    want_right=$((7 * CW / 315)) want_bottom=$((7 * CH / 141))
    if [ $((right - want_right)) -ge -1 ] && [ $((right - want_right)) -le 1 ] &&
        [ $((bottom - want_bottom)) -ge -1 ] && [ $((bottom - want_bottom)) -le 1 ]; then
        e2e_pass "preview margins $right x $bottom px (7 dialog units)"
    else
        e2e_fail "preview margins $right x $bottom px, expected about $want_right x $want_bottom"
    fi
    FIRST_WW=$WW FIRST_WH=$WH
    [ -n "${E2E_KEEP:-}" ] && e2e_screenshot "$E2E_TMP/first.png" &&
        convert "$E2E_TMP/first.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$E2E_KEEP/dialog.png"

    # The dialog's first size follows its font, which differs with the fonts a machine
    # has; a short preview has too few rows for water. So the water checks run on a
    # preview made big enough here, whatever the first size was.
    grow_w=$((W[1004] < 640 ? 640 - W[1004] : 0)) grow_h=$((H[1004] < 360 ? 360 - H[1004] : 0))
    if [ $((grow_w + grow_h)) -gt 0 ]; then
        probe move $((WW + grow_w)) $((WH + grow_h))
        read_rects
        e2e_log "preview grown to ${W[1004]}x${H[1004]} px for the water checks"
        sleep 1
    fi

    e2e_screenshot "$E2E_TMP/dialog1.png"
    sleep 1
    e2e_screenshot "$E2E_TMP/dialog2.png"
    quarters=$(water_quarters "$E2E_TMP/dialog1.png")
    if water_across "$quarters"; then e2e_pass "water lines across the preview ($quarters px)"; else e2e_fail "no water lines in the preview ($quarters px of #$WATER)"; fi
    crop="${W[1004]}x${H[1004]}+${X[1004]}+${Y[1004]}"
    convert "$E2E_TMP/dialog1.png" -crop "$crop" +repage "$E2E_TMP/preview1.png"
    convert "$E2E_TMP/dialog2.png" -crop "$crop" +repage "$E2E_TMP/preview2.png"
    changed=$(compare -metric AE "$E2E_TMP/preview1.png" "$E2E_TMP/preview2.png" null: 2>&1 | awk '{print int($1)}')
    if [ "${changed:-0}" -gt 0 ]; then e2e_pass "the preview moves ($changed px changed in 1 s)"; else e2e_fail "the preview did not change in 1 s"; fi
    outside=$(e2e_count_colour "$E2E_TMP/dialog1.png" "$((X[1004] - CX))x${CH}+${CX}+${CY}" $WATER)
    expect_eq "no aquarium pixels left of the preview" "$outside" 0

    # -- Water box: the preview restarts at once, with and without the water lines
    click_control 1005
    expect_eq "water box ticked by a click" "$(checked_of 1005)" 1
    e2e_screenshot "$E2E_TMP/dry.png"
    quarters=$(water_quarters "$E2E_TMP/dry.png")
    if water_across "$quarters"; then e2e_fail "water lines still shown after ticking the box ($quarters)"; else e2e_pass "no water lines after ticking the box ($quarters)"; fi
    click_control 1005
    e2e_screenshot "$E2E_TMP/wet.png"
    quarters=$(water_quarters "$E2E_TMP/wet.png")
    if water_across "$quarters"; then e2e_pass "water lines back after clearing the box ($quarters)"; else e2e_fail "no water lines after clearing the box ($quarters)"; fi

    # -- Key-code echo in control 1007
    click_control 1007
    expect_eq "click gives control 1007 the focus" "$(probe focus-is 1007)" "FOCUS 1"
    xdotool key a b; sleep 0.3
    echo_text=$(text_of 1007)
    # The edit still receives each key: its own character lands before the codes.
    if [[ $echo_text =~ ^.?\ 41\ 42$ ]]; then e2e_pass "A, B echo as 41 42 ('$echo_text')"; else e2e_fail "A, B echo as '$echo_text'"; fi
    xdotool key KP_1; sleep 0.3
    echo_text=$(text_of 1007)
    if [[ $echo_text =~ \ 31$ && ! $echo_text =~ \ 61 ]]; then e2e_pass "keypad 1 echoes as 31 ('$echo_text')"; else e2e_fail "keypad 1 echoes as '$echo_text'"; fi
    for _ in $(seq 25); do xdotool key F5; done; sleep 0.3
    codes=$(text_of 1007 | tr ' ' '\n' | grep -cE '^[0-9A-F]{2}$')
    expect_eq "the echo stops at 20 codes" "$codes" 20
    # A key in another control starts the echo afresh, without a pause.
    click_control 1006
    xdotool key shift; sleep 0.2
    click_control 1006  # the click toggled the box; toggle it back
    click_control 1007
    xdotool key F6; sleep 0.3
    echo_text=$(text_of 1007)
    if [[ $echo_text =~ ^\ 75$ ]]; then e2e_pass "after a key elsewhere the echo restarts ('$echo_text')"; else e2e_fail "after a key elsewhere the echo reads '$echo_text'"; fi

    # -- About box from the system menu: its icon, the last item, Return
    click_at $((WX + 12)) $((WY + 12))
    xdotool key Up; sleep 0.2
    xdotool key Return
    about=$(probe about)
    expect_eq "system menu's last item opens the about box" "$(awk '{print $1, $2, $3}' <<<"$about")" "ABOUT About brinewhistle"
    xdotool key Return; sleep 0.5
    expect_eq "about box closes with Return" "$(probe about)" NOABOUT
    expect_dialog "the dialog stays after the about box" "the dialog went with the about box"

    # -- Resize: the preview follows, the dialog never gets smaller than at first
    drag $((WX + WW - 2)) $((WY + WH - 2)) $((WX + WW - 2 + 300)) $((WY + WH - 2 + 200))
    old_w=${W[1004]} old_h=${H[1004]} old_x=${X[1004]} old_ww=$WW old_wh=$WH
    read_rects
    expect_eq "drag of the corner grows the dialog" "${WW}x${WH}" "$((old_ww + 300))x$((old_wh + 200))"
    expect_eq "the preview grows with it" "${W[1004]}x${H[1004]}" "$((old_w + 300))x$((old_h + 200))"
    expect_eq "right margin kept" "$((CX + CW - X[1004] - W[1004]))" "$right"
    expect_eq "bottom margin kept" "$((CY + CH - Y[1004] - H[1004]))" "$bottom"
    sleep 1
    e2e_screenshot "$E2E_TMP/grown.png"
    grown=$(e2e_count_colour "$E2E_TMP/grown.png" "300x$((H[1004] / 2))+$((old_x + old_w))+${Y[1004]}" $WATER)
    if [ "$grown" -ge 5 ]; then e2e_pass "the restarted preview fills the new width ($grown px of water)"; else e2e_fail "nothing drawn in the new width ($grown px of water)"; fi

    drag $((WX + WW - 2)) $((WY + WH - 2)) 40 40
    read_rects
    expect_eq "corner dragged far up-left stops at the first size" "${WW}x${WH}" "${FIRST_WW}x${FIRST_WH}"
    left_before=$WX
    drag $((WX + 1)) $((WY + WH / 2)) $((WX + 200)) $((WY + WH / 2))
    read_rects
    expect_eq "left edge dragged inwards stops at the first size" "${WX} ${WW}x${WH}" "${left_before} ${FIRST_WW}x${FIRST_WH}"

    # The sizing rule for each of the eight edges, asked of the dialog itself with a
    # rectangle of 10 x 10 at (500, 400): only the dragged edges move out to the minimum.
    while read -r edge expected; do
        got=$(probe sizing "$edge" 500 400 510 410 | sed 's/^SIZED //')
        expect_eq "WM_SIZING edge $edge" "$got" "$expected"
    done <<EOF
1 $((510 - FIRST_WW)) 400 510 410
2 500 400 $((500 + FIRST_WW)) 410
3 500 $((410 - FIRST_WH)) 510 410
4 $((510 - FIRST_WW)) $((410 - FIRST_WH)) 510 410
5 500 $((410 - FIRST_WH)) $((500 + FIRST_WW)) 410
6 500 400 510 $((400 + FIRST_WH))
7 $((510 - FIRST_WW)) 400 510 $((400 + FIRST_WH))
8 500 400 $((500 + FIRST_WW)) $((400 + FIRST_WH))
EOF

    # Maximising resizes the preview; minimising leaves it as it was.
    probe show 3
    read_rects
    expect_eq "maximised: preview keeps its right margin" "$((CX + CW - X[1004] - W[1004]))" "$right"
    max_size="${W[1004]}x${H[1004]}"
    probe show 6
    read_rects
    expect_eq "minimised: preview size unchanged" "${W[1004]}x${H[1004]}" "$max_size"
    probe show 9  # back to maximised, as it was before the minimise
    probe show 9
    read_rects
    expect_eq "restored: first size again" "${WW}x${WH}" "${FIRST_WW}x${FIRST_WH}"

    # -- GDI objects over a storm of resizes
    storm=$(probe gdi-storm 300)
    read -r _ before after <<<"$storm"
    if [ -n "${before:-}" ] && [ "$before" -gt 0 ] && [ "$before" = "$after" ]; then
        e2e_pass "GDI objects before and after 300 resizes and 300 WM_SIZE: $before = $after"
    else
        e2e_fail "GDI objects around the resize storm: '$storm'"
    fi
    expect_dialog "the dialog survives the storm" "the dialog went during the storm"
fi
e2e_stop

# ---- Validation: out of range, then not an integer; the dialog stays -------------------
e2e_reg_clear
if start_dialog /c; then
    type_fish_count 1000
    click_control 1
    expect_eq "OK with 1000" "$(msgbox_text)" "Enter an integer between 0 and 999."
    xdotool key Return; sleep 0.5
    expect_dialog "the dialog stays after the range message" "the dialog closed after the range message"
    expect_eq "focus back on the fish count" "$(probe focus-is 1002)" "FOCUS 1"
    # The whole entry is selected: one BackSpace empties it.
    xdotool key BackSpace; sleep 0.3
    expect_eq "the failed entry was selected" "$(text_of 1002)" ""
    click_control 1
    expect_eq "OK with an empty field" "$(msgbox_text)" "Enter an integer."
    xdotool key Return; sleep 0.5
    expect_dialog "the dialog stays after the integer message" "the dialog closed after the integer message"
    click_control 2
    e2e_expect_ended "Cancel after failed OKs"
    expect_eq "nothing written after failed OKs and Cancel" "$(reg_values)" "missing missing missing"
fi
e2e_stop

# ---- OK writes the three values; a stored 5000 is shown and refused first ---------------
e2e_reg_clear
e2e_reg_set nbpoisson REG_DWORD 5000
if start_dialog /c; then
    expect_eq "stored 5000 shown as it is" "$(text_of 1002)" 5000
    click_control 1
    expect_eq "OK with the stored 5000" "$(msgbox_text)" "Enter an integer between 0 and 999."
    xdotool key Return; sleep 0.5
    xdotool type 42   # the failed entry is selected, so typing replaces it
    click_control 1005
    click_control 1006
    expect_eq "both boxes ticked" "$(checked_of 1005) $(checked_of 1006)" "1 1"
    click_control 1
    e2e_expect_ended "OK with 42 and both boxes"
    expect_eq "values written after OK (nbpoisson sansEau exitOnlyOnESC)" "$(reg_values)" "42 1 1"
fi
e2e_stop

# ---- OK stores all three values, also when none was changed -----------------------------
e2e_reg_clear
if start_dialog /c; then
    click_control 1
    e2e_expect_ended "OK without changes"
    expect_eq "defaults written after an unchanged OK" "$(reg_values)" "6 0 0"
fi
e2e_stop

# ---- Every way of leaving without OK writes nothing --------------------------------------
cancel_case() {  # HOW: button | escape | close
    e2e_reg_clear
    e2e_reg_set nbpoisson REG_DWORD 7
    e2e_reg_set sansEau REG_DWORD 0
    e2e_reg_set exitOnlyOnESC REG_DWORD 1
    start_dialog /c || return
    expect_eq "$1: stored values shown" "$(text_of 1002) $(checked_of 1005) $(checked_of 1006)" "7 0 1"
    type_fish_count 99
    click_control 1005
    click_control 1006
    case $1 in
        button) click_control 2 ;;
        escape) click_control 1002; xdotool key Escape ;;
        close) click_control 1002; xdotool key alt+F4 ;;
    esac
    e2e_expect_ended "$1 after changes"
    expect_eq "$1: stored values untouched" "$(reg_values)" "7 0 1"
    e2e_stop
}
cancel_case button
cancel_case escape
cancel_case close

# ---- The other ways in: no switch, and a number after /c ---------------------------------
for args in "" "/c:1234" "-C"; do
    e2e_reg_clear
    # shellcheck disable=SC2086
    if start_dialog $args; then
        e2e_pass "arguments '$args' open the dialog"
        click_control 1002
        xdotool key Escape
        e2e_expect_ended "Escape in the dialog opened by '$args'"
    fi
    e2e_stop
done

e2e_finish
