#!/usr/bin/env bash
# End-to-end checks of the full-screen saver under Wine on a 1920x1080 Xvfb screen:
# the picture, the exit rules with real X pointer and key events, the Escape-only
# setting, and the switches that fall back to full screen.
# Usage: tests/e2e/wine_saver.sh path/to/brinewhistle.scr
. "$(dirname "$0")/wine_lib.sh"
e2e_setup "${1:-}"

# --- The picture: water lines on cell rows 6-9, the castle on the bottom rows ---------
e2e_reg_clear
e2e_start /s
if win=$(e2e_saver_window); then
    geometry=$(e2e_geometry "$win")
    [ "$geometry" = "1920x1080+0+0" ] && e2e_pass "/s covers the screen" || e2e_fail "/s window is $geometry, not 1920x1080+0+0"
    sleep 2
    e2e_screenshot "$E2E_TMP/full.png"
    water=$(e2e_water_eighths "$E2E_TMP/full.png")
    castle=$(e2e_count_colour "$E2E_TMP/full.png" 1920x224+0+856 $E2E_CASTLE)
    above=$(e2e_count_colour "$E2E_TMP/full.png" 1920x96+0+0 $E2E_WATER)
    e2e_water_across "$water" && e2e_pass "water lines on rows 6-9 (px per eighth: $water)" || e2e_fail "water lines: px of #$E2E_WATER per eighth of y 96..159: $water"
    [ "$above" -eq 0 ] && e2e_pass "no water above row 6" || e2e_fail "$above px of #$E2E_WATER above y 96"
    e2e_castle_drawn "$castle" && e2e_pass "castle on the bottom rows ($castle px)" || e2e_fail "castle: $castle px of #$E2E_CASTLE in y 856..1079"
    [ -n "${E2E_KEEP:-}" ] && cp "$E2E_TMP/full.png" "${E2E_KEEP}/full.png"

    # The pointer test measures from where the pointer was when the window showed, the
    # start position (960,540): 5 pixels never end it, 6 or more do.
    xdotool mousemove 963 542
    e2e_expect_running "3 right + 2 down of the start position"
    xdotool mousemove 960 540
    e2e_expect_running "back to the start position (3 left + 2 up)"
    xdotool mousemove 957 543
    e2e_expect_ended "3 left + 3 down of the start position"
else
    e2e_fail "/s showed no window"
fi
e2e_stop

# --- A key ends it --------------------------------------------------------------------
e2e_start /s
if win=$(e2e_saver_window); then
    sleep 1
    xdotool windowfocus "$win"
    xdotool key a
    e2e_expect_ended "key a"
else
    e2e_fail "/s showed no window"
fi
e2e_stop

# --- A system key (Alt combination) ends it --------------------------------------------
e2e_start /s
if win=$(e2e_saver_window); then
    sleep 1
    xdotool windowfocus "$win"
    xdotool key alt+a
    e2e_expect_ended "key alt+a"
else
    e2e_fail "/s showed no window"
fi
e2e_stop

# --- A click ends it and nudges the pointer one pixel ----------------------------------
# The pointer stands still at (X, Y) from the start; after the click it is one pixel right
# and up, or one pixel left and up where it cannot move right or down (bottom-right corner).
click_case() {  # X Y EXPECTED_X EXPECTED_Y BUTTON
    e2e_place_pointer "$1" "$2"
    E2E_POINTER="$1 $2" e2e_start /s
    if e2e_saver_window >/dev/null; then
        sleep 1
        # The saver moves the pointer only on the click itself.
        xdotool click "$5"
        e2e_expect_ended "click of button $5 at $1,$2"
        eval "$(xdotool getmouselocation --shell)"
        [ "$X,$Y" = "$3,$4" ] && e2e_pass "pointer nudged from $1,$2 to $3,$4" || e2e_fail "pointer at $X,$Y after the click at $1,$2, expected $3,$4"
    else
        e2e_fail "/s showed no window"
    fi
    e2e_stop
}
click_case 500 400 501 399 1
click_case 700 300 701 299 3
click_case 1919 1079 1918 1078 2

# --- Escape only: pointer, clicks, other keys and Alt keys leave it running ---------------
e2e_reg_set exitOnlyOnESC REG_DWORD 1
e2e_start /s
if win=$(e2e_saver_window); then
    sleep 1
    xdotool mousemove 300 300
    xdotool mousemove 900 900
    e2e_expect_running "Escape only: pointer movements"
    xdotool click 1
    e2e_expect_running "Escape only: a click"
    xdotool windowfocus "$win"
    xdotool key a
    e2e_expect_running "Escape only: key a"
    xdotool key alt+a
    e2e_expect_running "Escape only: key alt+a"
    xdotool key Escape
    e2e_expect_ended "Escape only: Escape"
else
    e2e_fail "/s showed no window"
fi
e2e_stop

# A value of the wrong type reads as the default (any key ends it).
e2e_reg_clear
e2e_reg_set exitOnlyOnESC REG_SZ 1
e2e_start /s
if win=$(e2e_saver_window); then
    sleep 1
    xdotool windowfocus "$win"
    xdotool key a
    e2e_expect_ended "exitOnlyOnESC stored as text is ignored: key a"
else
    e2e_fail "/s showed no window"
fi
e2e_stop
e2e_reg_clear

# --- Hidden water: no water lines, the castle stays --------------------------------------
e2e_reg_set sansEau REG_DWORD 1
e2e_start /s
if win=$(e2e_saver_window); then
    sleep 2
    e2e_screenshot "$E2E_TMP/dry.png"
    slices=$(e2e_water_eighths "$E2E_TMP/dry.png")
    castle=$(e2e_count_colour "$E2E_TMP/dry.png" 1920x224+0+856 $E2E_CASTLE)
    ! e2e_water_across "$slices" && e2e_pass "sansEau=1: no water lines (px of #$E2E_WATER per eighth of y 96..159: $slices)" ||
        e2e_fail "sansEau=1: water across y 96..159 ($slices)"
    e2e_castle_drawn "$castle" && e2e_pass "sansEau=1: castle still drawn ($castle px)" || e2e_fail "sansEau=1: castle $castle px"
    xdotool windowfocus "$win"
    xdotool key a
    e2e_expect_ended "sansEau=1: key a"
else
    e2e_fail "/s showed no window"
fi
e2e_stop
e2e_reg_clear

# --- Switches that run the full-screen saver ---------------------------------------------
for args in "/p 0" "/p5" "/a" "-S" "x-y"; do
    # shellcheck disable=SC2086
    e2e_start $args
    if win=$(e2e_saver_window); then
        geometry=$(e2e_geometry "$win")
        [ "$geometry" = "1920x1080+0+0" ] && e2e_pass "'$args' runs full screen" || e2e_fail "'$args' window is $geometry"
        sleep 1
        xdotool windowfocus "$win"
        xdotool key a
        e2e_expect_ended "'$args': key a"
    else
        e2e_fail "'$args' showed no full-screen window"
    fi
    e2e_stop
done

e2e_finish
