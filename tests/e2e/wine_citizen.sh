#!/usr/bin/env bash
# How the saver lives with the rest of the desktop, under Wine on a 1920x1080 Xvfb screen:
# it makes up no input while it starts (low-level hooks count injected events), it ends
# when another program takes the foreground (not in the preview), it draws nothing while
# the display is off, "/c:HWND" makes the configuration dialog modal to that window and
# centred on it, and after a display change "/s" covers the new screen.
# Usage: tests/e2e/wine_citizen.sh path/to/brinewhistle.scr [path/to/preview_host.exe]
. "$(dirname "$0")/wine_lib.sh"
e2e_setup "${1:-}"
HOST_EXE=$(readlink -f "${2:-$(dirname "$E2E_SCR")/preview_host.exe}")
[ -f "$HOST_EXE" ] || e2e_die "preview host not found: $HOST_EXE"

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || e2e_die "missing $CXX (apt-get install g++-mingw-w64-x86-64-posix)"
for probe in citizen_probe dialog_probe; do
    "$CXX" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static "$(dirname "$0")/$probe.cpp" \
        -o "$E2E_TMP/$probe.exe" -luser32 -lgdi32 >"$E2E_TMP/$probe-build.log" 2>&1 ||
        e2e_die "could not build $probe (see $E2E_TMP/$probe-build.log)"
done
citizen() { "$WINE64" "$E2E_TMP/citizen_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
dialog() { "$WINE64" "$E2E_TMP/dialog_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

# Unmanaged windows: Wine draws the frames itself, so an X window's geometry is exactly
# the Windows window's rectangle.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    e2e_die "could not switch Wine to unmanaged windows"

# Waits (up to about 20 s) for a line matching PATTERN in FILE.
wait_line() {  # FILE PATTERN
    local tries=0
    while ! tr -d '\r' 2>/dev/null <"$1" | grep -q "$2"; do
        tries=$((tries + 1))
        [ $tries -gt 200 ] && return 1
        sleep 0.1
    done
}

HOST_PID=
start_host() {  # [X Y]
    rm -f "$E2E_TMP/host.out"
    "$WINE64" "$HOST_EXE" 320 240 "$@" >"$E2E_TMP/host.out" 2>&1 &
    HOST_PID=$!
    wait_line "$E2E_TMP/host.out" '^HWND ' || e2e_die "the preview host printed no window handle"
    HOST_HWND=$(tr -d '\r' <"$E2E_TMP/host.out" | awk '/^HWND / {print $2; exit}')
}
stop_host() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null && wait "$HOST_PID" 2>/dev/null
    HOST_PID=
}

# --- No made-up input while the saver starts ---------------------------------------------
# The hooks first see one injected move of their own, so a count of 0 below means something.
self=$(citizen hooks 1500 self | grep '^INPUT')
injected=$(awk '{print $7}' <<<"$self")
[ "${injected:-0}" -ge 1 ] && e2e_pass "the hooks see injected input ($self)" ||
    e2e_die "the low-level hooks do not see injected input ($self): the check below would prove nothing"

e2e_reg_clear
"$WINE64" "$E2E_TMP/citizen_probe.exe" hooks 8000 >"$E2E_TMP/hooks.out" 2>/dev/null &
HOOKS_PID=$!
wait_line "$E2E_TMP/hooks.out" '^HOOKED' || e2e_die "the hooks did not start"
e2e_start /s
e2e_saver_window >/dev/null || e2e_fail "/s showed no window while the hooks listened"
# The counts hold whether or not the saver stayed: the hooks listen for their full time.
wait "$HOOKS_PID"
counts=$(tr -d '\r' <"$E2E_TMP/hooks.out" | grep '^INPUT')
e2e_log "while /s started: $counts"
read -r _ _ _ _ _ _ im _ ik <<<"$counts"
[ "$im" = 0 ] && [ "$ik" = 0 ] && e2e_pass "/s injects no mouse or key input at start" ||
    e2e_fail "/s injected input at start: $counts"
e2e_stop

# --- Another program taking the foreground ends the full-screen saver --------------------
for esc_only in 0 1; do
    e2e_reg_set exitOnlyOnESC REG_DWORD $esc_only
    e2e_start /s
    if e2e_saver_window >/dev/null; then
        sleep 1
        got=$(citizen foreground 3000 | grep '^FOREGROUND')
        e2e_log "exitOnlyOnESC=$esc_only: $got"
        e2e_expect_ended "exitOnlyOnESC=$esc_only: another window took the foreground"
    else
        e2e_fail "/s showed no window"
    fi
    e2e_stop
done
e2e_reg_clear

# ...but not the preview.
start_host
e2e_start /p "$HOST_HWND"
sleep 2
citizen foreground 1000 >/dev/null
e2e_expect_running "preview: another window took the foreground"
e2e_stop
stop_host

# --- The display going off stops the drawing; its return starts it again -----------------
# Wine sends no display-state notification: the probe sends one as the system would.
changed() {  # A B: true when the two screenshots differ anywhere
    # ImageMagick 6 prints the count of differing pixels, 7 "COUNT (NORMALISED)".
    [ "$(compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}')" != 0 ]
}
e2e_reg_set exitOnlyOnESC REG_DWORD 1
e2e_start /s
if e2e_saver_window >/dev/null && saver=$(citizen saver | awk '/^SAVER/ {print $2}') && [ -n "$saver" ]; then
    sleep 2
    e2e_screenshot "$E2E_TMP/on1.png"
    sleep 1.5
    e2e_screenshot "$E2E_TMP/on2.png"
    changed "$E2E_TMP/on1.png" "$E2E_TMP/on2.png" && e2e_pass "the aquarium moves while the display is on" ||
        e2e_fail "the picture stood still with the display on: the checks below would prove nothing"
    citizen display "$saver" 0 >/dev/null
    sleep 0.5
    e2e_screenshot "$E2E_TMP/off1.png"
    sleep 2
    e2e_screenshot "$E2E_TMP/off2.png"
    changed "$E2E_TMP/off1.png" "$E2E_TMP/off2.png" && e2e_fail "the picture changed while the display was off" ||
        e2e_pass "nothing is drawn while the display is off"
    citizen display "$saver" 1 >/dev/null
    sleep 1.5
    e2e_screenshot "$E2E_TMP/back.png"
    changed "$E2E_TMP/off2.png" "$E2E_TMP/back.png" && e2e_pass "the aquarium moves again when the display is back" ||
        e2e_fail "the picture stands still after the display came back"
    e2e_alive && e2e_pass "display off and on: still running" || e2e_fail "the saver ended on the display notifications"
else
    e2e_fail "/s showed no window"
fi
e2e_stop
e2e_reg_clear

# --- /c:HWND: the dialog is modal to that window and centred on it ------------------------
for form in ":" " "; do
    # Off the middle of the screen, so that centring on it differs from centring on the screen.
    start_host 1200 600
    e2e_start "/c$form$HOST_HWND"
    if dialog wait | grep -q '^DIALOG'; then
        owner=$(dialog owner)
        [ "$owner" = "OWNER $HOST_HWND" ] && e2e_pass "'/c$form<hwnd>': the dialog is owned by that window" ||
            e2e_fail "'/c$form<hwnd>': $owner, expected OWNER $HOST_HWND"
        [ "$(citizen enabled "$HOST_HWND")" = "ENABLED 0" ] && e2e_pass "'/c$form<hwnd>': the owner is disabled while the dialog is open" ||
            e2e_fail "'/c$form<hwnd>': the owner takes input while the dialog is open"
        read -r hx hy hw hh < <(e2e_window_rect "preview host")
        read -r dx dy dw dh < <(e2e_window_rect brinewhistle)
        e2e_log "owner at $hx,$hy ${hw}x$hh, dialog at $dx,$dy ${dw}x$dh"
        e2e_near "'/c$form<hwnd>': dialog's horizontal centre on the owner's" $((dx + dw / 2)) $((hx + hw / 2))
        e2e_near "'/c$form<hwnd>': dialog's vertical centre on the owner's" $((dy + dh / 2)) $((hy + hh / 2))
        dialog cancel
        e2e_expect_ended "'/c$form<hwnd>': Cancel"
        [ "$(citizen enabled "$HOST_HWND")" = "ENABLED 1" ] && e2e_pass "'/c$form<hwnd>': the owner is enabled again" ||
            e2e_fail "'/c$form<hwnd>': the owner stays disabled after the dialog"
    else
        e2e_fail "'/c$form$HOST_HWND' showed no dialog"
    fi
    e2e_stop
    stop_host
done

# A number that names no window is ignored: the dialog opens as for a bare /c.
e2e_start /c:12345678
if dialog wait | grep -q '^DIALOG'; then
    owner=$(dialog owner)
    [ "$owner" != "OWNER 12345678" ] && e2e_pass "'/c:12345678' (no such window): the dialog opens ($owner)" ||
        e2e_fail "'/c:12345678': the dialog took a window that does not exist as its owner"
    dialog cancel
    e2e_expect_ended "'/c:12345678': Cancel"
else
    e2e_fail "'/c:12345678' showed no dialog"
fi
e2e_stop

# --- The screen changes while /s runs: the saver covers the new one, drawn anew -----------
# The screen becomes 1600x900 through XRandR; Wine takes the new size but tells no window,
# so the probe sends WM_DISPLAYCHANGE as Windows does after a change.
command -v xrandr >/dev/null || e2e_die "missing xrandr (apt-get install x11-xserver-utils)"
e2e_start /s
if win=$(e2e_saver_window) && saver=$(citizen saver | awk '/^SAVER/ {print $2}') && [ -n "$saver" ]; then
    sleep 1
    xrandr --newmode 1600x900 100 1600 1601 1602 1603 900 901 902 903 >/dev/null 2>&1
    xrandr --addmode screen 1600x900 >/dev/null 2>&1
    xrandr --output screen --mode 1600x900 >/dev/null 2>&1 || e2e_die "xrandr could not make the screen 1600x900"
    sleep 1
    citizen display-changed "$saver" >/dev/null
    sleep 2
    geometry=$(e2e_geometry "$win")
    [ "$geometry" = "1600x900+0+0" ] && e2e_pass "after a display change /s covers the new 1600x900 screen" ||
        e2e_fail "after a display change the /s window is $geometry, not 1600x900+0+0"
    e2e_screenshot "$E2E_TMP/changed.png"
    # Started again at the new size: the castle stands on the new bottom rows.
    castle=$(e2e_count_colour "$E2E_TMP/changed.png" 1600x224+0+676 $E2E_CASTLE)
    e2e_castle_drawn "$castle" && e2e_pass "the scene restarted at the new size (castle $castle px in y 676..899)" ||
        e2e_fail "no castle on the bottom rows of the new screen ($castle px)"
    e2e_alive && e2e_pass "display change: still running" || e2e_fail "the saver ended on a display change"
    xrandr --output screen --mode 1920x1080 >/dev/null 2>&1
else
    e2e_fail "/s showed no window"
fi
e2e_stop

e2e_finish
