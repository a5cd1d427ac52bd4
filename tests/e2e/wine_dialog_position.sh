#!/usr/bin/env bash
# Where the configuration dialog and its about box open, under Wine on a 1920x1080 Xvfb
# screen: the dialog, started without an owner, in the middle of the screen's work area;
# the about box in the middle of the dialog.
# Usage: tests/e2e/wine_dialog_position.sh path/to/brinewhistle.scr
. "$(dirname "$0")/wine_lib.sh"

[ -n "${1:-}" ] || e2e_die "usage: $0 path/to/brinewhistle.scr"
e2e_setup "$1"

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || e2e_die "missing $CXX (apt-get install g++-mingw-w64-x86-64-posix)"
PROBE="$E2E_TMP/dialog_probe.exe"
"$CXX" -std=c++20 -O1 -static "$(dirname "$0")/dialog_probe.cpp" -o "$PROBE" -luser32 -lgdi32 \
    >"$E2E_TMP/probe-build.log" 2>&1 || e2e_die "could not build the dialog probe (see $E2E_TMP/probe-build.log)"
probe() { "$WINE64" "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# Unmanaged windows: Wine draws the frames itself, so an X window's geometry is exactly
# the Windows window's rectangle.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    e2e_die "could not switch Wine to unmanaged windows"

e2e_reg_clear
e2e_start /c
probe wait | grep -q '^DIALOG' || e2e_die "the dialog did not open"
read -r dx dy dw dh < <(e2e_window_rect brinewhistle) || e2e_die "no X window for the dialog"
e2e_log "dialog at $dx,$dy, $dw x $dh"
# Wine's work area on a screen without a task bar is the whole screen.
e2e_near "dialog's left edge (centred across 1920)" "$dx" $(((1920 - dw) / 2))
e2e_near "dialog's top edge (centred down 1080)" "$dy" $(((1080 - dh) / 2))

probe sysmenu-about
read -r ax ay aw ah < <(e2e_window_rect "About brinewhistle") || e2e_die "the about box did not open"
e2e_log "about box at $ax,$ay, $aw x $ah"
e2e_near "about box's horizontal centre on the dialog's" $((ax + aw / 2)) $((dx + dw / 2))
e2e_near "about box's vertical centre on the dialog's" $((ay + ah / 2)) $((dy + dh / 2))
probe about-close
e2e_stop

e2e_finish
