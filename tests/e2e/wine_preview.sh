#!/usr/bin/env bash
# End-to-end checks of the preview mode under Wine: "/p HWND" with our stand-in for the
# settings page (preview_host.exe, built beside the saver). The saver's window becomes a
# child filling the host's client area; pointer movement over it does not end it; closing
# the host ends it.
# Usage: tests/e2e/wine_preview.sh path/to/brinewhistle.scr [path/to/preview_host.exe]
. "$(dirname "$0")/wine_lib.sh"
e2e_setup "${1:-}"
HOST_EXE=$(readlink -f "${2:-$(dirname "$E2E_SCR")/preview_host.exe}")
[ -f "$HOST_EXE" ] || e2e_die "preview host not found: $HOST_EXE"

HOST_OUT="$E2E_TMP/host.out"
HOST_PID=

start_host() {
    "$WINE64" "$HOST_EXE" 320 240 >"$HOST_OUT" 2>&1 &
    HOST_PID=$!
    local tries=0
    while ! grep -q '^HWND ' "$HOST_OUT"; do
        tries=$((tries + 1))
        [ $tries -gt 200 ] && e2e_die "the preview host printed no window handle"
        sleep 0.1
    done
    # (the host writes DOS line ends)
    HOST_HWND=$(tr -d '\r' <"$HOST_OUT" | awk '/^HWND / {print $2; exit}')
    HOST_WIN=$(xdotool search --sync --onlyvisible --class preview_host.exe | head -1)
}

host_key() {  # KEY: to the host window
    xdotool windowfocus "$HOST_WIN"
    xdotool key "$1"
}

# The host's report of its child windows, "<w> <h> <style> <exstyle>" per line.
host_children() {
    local before
    before=$(grep -c '^CHILDREN ' "$HOST_OUT")
    host_key c
    local tries=0
    while [ "$(grep -c '^CHILDREN ' "$HOST_OUT")" -le "$before" ]; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && return 1
        sleep 0.1
    done
    # The lines of the last report only.
    tr -d '\r' <"$HOST_OUT" | awk '/^CHILD / {lines = lines $2 " " $3 " " $4 " " $5 "\n"} /^CHILDREN / {last = lines; lines = ""} END {printf "%s", last}'
}

e2e_reg_clear
start_host
e2e_log "preview host window handle $HOST_HWND"
e2e_start /p "$HOST_HWND"
sleep 2
if e2e_alive; then
    e2e_pass "/p $HOST_HWND runs"
    children=$(host_children)
    # WS_CHILD | WS_VISIBLE, no extended style, the host's whole client area.
    if [ "$children" = "320 240 50000000 0" ]; then
        e2e_pass "the saver is the host's only child, 320x240, WS_CHILD|WS_VISIBLE"
    else
        e2e_fail "host children: '${children}' (expected '320 240 50000000 0')"
    fi
    # Wine 8's X11 driver gives a window whose top-level window belongs to another process
    # a device context without a drawable, so under Wine the preview's picture does not
    # reach the screen; on Windows it does. Reported, not checked.
    e2e_screenshot "$E2E_TMP/preview.png"
    water=$(e2e_count_colour "$E2E_TMP/preview.png" "$(e2e_geometry "$HOST_WIN")" 18B4B4)
    e2e_log "note: $water px of water colour in the host's client area"
    fullscreen=$(xdotool search --onlyvisible --class brinewhistle.scr 2>/dev/null | head -1)
    [ -z "$fullscreen" ] && e2e_pass "no full-screen window in preview mode" || e2e_fail "a saver top-level window is mapped in preview mode"

    xdotool mousemove 100 120
    xdotool mousemove 300 250
    e2e_expect_running "preview: pointer movements over the preview"
    xdotool mousemove 200 200 click 1
    e2e_expect_running "preview: a click on the preview"

    host_key q
    e2e_expect_ended "preview: the host closed"
else
    e2e_fail "/p $HOST_HWND ended at once"
fi
e2e_stop

e2e_finish
