#!/usr/bin/env bash
# The locked saver (--lock) under the compositors here that let a program lock the session
# (ext_session_lock_manager_v1: sway 1.10, labwc), each started headless by this script as
# a test user made for it, with that user's password checked through PAM:
#   locked     the saver's surfaces are the lock on every output (the desktop under it,
#              a live wallpaper with water, hidden; the locked saver runs without water);
#   a key      shows the password prompt over the aquarium;
#   wrong      a wrong password says so and keeps the outputs locked, quietly;
#   right      the right one unlocks and ends it with status 0;
#   killed     SIGKILL leaves the session locked, and a second --lock takes it over;
#   --idle     locks after the idle time, unlocks with the password and locks again;
#              SIGTERM ends it with status 0 and leaves the session locked;
#   traced     WAYLAND_DEBUG=1 is ignored with one line: no trace shows the keys typed;
# and, under sway, what a hostile world does while it is locked: a PAM service that
# denies everyone, one whose module is missing, a password of 100 kB, keys held down, an
# output unplugged (and another plugged in), the compositor gone. None unlocks without
# the password, none crashes the program, each says at most one line.
# The test user and its password are made only inside a test root of scripts/debian-leg.sh
# (marked /.bw-made), never on the machine itself: elsewhere this test is skipped.
# Usage: tests/e2e/wayland_lock.sh path/to/brinewhistle
if [ ! -e /.bw-made ]; then
    echo "wayland lock: skipped: its test user is made only inside a test root of scripts/debian-leg.sh"
    exit 0
fi
LK_USER=bwlock
LK_PASSWORD='salt water 31'
id "$LK_USER" >/dev/null 2>&1 || useradd -m -U -s /usr/sbin/nologin "$LK_USER" || { echo "cannot make $LK_USER" >&2; exit 2; }
echo "$LK_USER:$LK_PASSWORD" | chpasswd || { echo "cannot set the password of $LK_USER" >&2; exit 2; }
WL_USER=$LK_USER
WL_GROUP=$LK_USER
. "$(dirname "$0")/wayland_lib.sh"
. "$(dirname "$0")/wayland_compositors.sh"
wl_setup "${1:-}"
LK_PAM=/etc/pam.d/brinewhistle
LK_PAM_SHIPPED="$WL_LIB_DIR/../../packaging/pam/brinewhistle"
LK_TABLE=()
[ -e "$LK_PAM" ] && cp -p "$LK_PAM" "$WL_TMP/pam.before"
lk_cleanup() {
    if [ -e "$WL_TMP/pam.before" ]; then cp -p "$WL_TMP/pam.before" "$LK_PAM"; else rm -f "$LK_PAM"; fi
    wl_cleanup
}
trap lk_cleanup EXIT
lk_pam() { printf '%s\n' "$@" >"$LK_PAM"; }  # LINES...: the PAM service the program checks with
cp "$LK_PAM_SHIPPED" "$LK_PAM"

lk_check() {  # WHAT COMMAND...
    local what=$1; shift
    if "$@"; then wl_pass "$MX_NAME: $what"; LK_TABLE+=("$MX_NAME | $what | ok")
    else wl_fail "$MX_NAME: $what"; LK_TABLE+=("$MX_NAME | $what | FAIL"); fi
}
# The program as the test user, whose password unlocks.
lk_start() {
    setpriv --reuid="$LK_USER" --regid="$LK_USER" --clear-groups env HOME="/home/$LK_USER" \
        "$WL_BIN" "$@" >"$WL_TMP/out" 2>"$WL_TMP/err" &
    PID=$!
    WL_PIDS+=("$PID")
}
lk_outputs() { mx_outputs | awk '{print $1}'; }
# What an output shows: "open" (the desktop: the wallpaper's water lines across it),
# "locked" (the locked saver: its castle, and no water lines) or "blank" (neither: the
# compositor's own colour).
lk_look() {  # OUTPUT
    wl_shot "$1" "$WL_TMP/look.ppm" || { echo none; return; }
    local n open=1
    for n in $(wl_measure eighths "$WL_TMP/look.ppm" "$WL_WATER"); do [ "$n" -ge 5 ] || open=0; done
    if [ "$open" = 1 ]; then echo open
    elif wl_castle_in "$WL_TMP/look.ppm"; then echo locked
    else echo blank; fi
}
lk_all() {  # LOOK: every output shows that
    local output
    for output in $(lk_outputs); do [ "$(lk_look "$output")" = "$1" ] || return 1; done
}
lk_none_open() {
    local output
    for output in $(lk_outputs); do [ "$(lk_look "$output")" != open ] || return 1; done
}
lk_locked() { wl_wait_alive 10 lk_all locked; }
lk_pixels() { wl_shot "$(lk_outputs | head -1)" "$WL_TMP/pixels.ppm" && wl_measure exact "$WL_TMP/pixels.ppm" "$1"; }
# The prompt's row on the first output, "X Y W H" in pixels: the middle row of cells,
# whose height is the pitch of the desktop's water lines (the same font at the same size).
lk_band() {
    local pitch w h
    wl_shot "$(lk_outputs | head -1)" "$WL_TMP/band.ppm"
    pitch=$(wl_measure pitch "$WL_TMP/band.ppm" "$WL_WATER")
    read -r _ _ _ w h _ <<<"$(mx_outputs | head -1)"
    LK_BAND="0 $((h / pitch / 2 * pitch)) $w $pitch"
}
# "Wrong password.", "Too long", "cannot be checked": the prompt's light red, in its row,
# which the prompt blanks across the whole width (fish of that red elsewhere do not count).
lk_warned() {
    wl_shot "$(lk_outputs | head -1)" "$WL_TMP/warned.ppm" && [ "$(wl_measure count "$WL_TMP/warned.ppm" FF5C5C $LK_BAND)" -ge 30 ]
}
lk_type_password() { wtype "$LK_PASSWORD" && wtype -k Return; }
# The program ended within SECONDS with STATUS and said at most LINES lines.
lk_ended() {  # WHAT SECONDS STATUS LINES
    local took status
    if took=$(wl_wait_gone "$PID" "$2"); then
        wait "$PID"
        status=$?
        lk_check "$1 (status $status in $took s, $(wc -l <"$WL_TMP/err") lines: $(head -c 200 "$WL_TMP/err"))" \
            sh -c "[ $status -eq $3 ] && [ \$(wc -l <'$WL_TMP/err') -le $4 ]"
    else
        lk_check "$1 (still running after $2 s)" false
        kill -KILL "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
    fi
}
lk_still_locked() {  # WHAT
    lk_check "$1: still running, every output locked, $(wc -l <"$WL_TMP/err") lines said" \
        sh -c "kill -0 $PID && [ \$(wc -l <'$WL_TMP/err') -le ${2:-0} ]"
    lk_check "$1: the outputs stay locked" lk_stays_locked
}
# One look can catch a visitor swimming over the castle, or a screenshot that failed: the
# desktop shows on no output now, and each shows the lock again within a few seconds.
lk_stays_locked() { lk_none_open && wl_wait_until 5 lk_all locked; }
# Unlocks with the right password: status 0, quietly, and the desktop back on every output.
lk_unlock() {  # WHAT
    lk_type_password
    lk_ended "$1: the right password unlocks" 15 0 "${2:-0}"
    lk_check "$1: the desktop shows again" wl_wait_until 10 lk_all open
}

cell_lock() {
    lk_start --lock --no-water --seed 3
    if ! lk_locked; then
        lk_check "locked: every output shows the saver ($(for o in $(lk_outputs); do lk_look "$o"; done | tr '\n' ' '); $(head -c 200 "$WL_TMP/err"))" false
        wl_end
        return 1
    fi
    lk_check "locked: the saver's surfaces are the lock on every output ($(lk_outputs | tr '\n' ' '))" true
    local before
    before=$(lk_pixels FFFFFF)
    wtype x
    prompt_shown() { [ "$(lk_pixels FFFFFF)" -ge $((before + 100)) ]; }
    lk_check "a key shows the password prompt (white pixels: $before before)" wl_wait_until 5 prompt_shown
    wtype -k BackSpace
    wtype 'not the password'
    wtype -k Return
    lk_check "a wrong password says so" wl_wait_alive 15 lk_warned
    lk_still_locked "wrong password"
    lk_unlock "after a wrong one"
}

cell_killed() {
    lk_start --lock --no-water --seed 3
    if ! lk_locked; then lk_check "locked before SIGKILL" false; wl_end; return; fi
    kill -KILL "$PID"
    wait "$PID" 2>/dev/null
    sleep 2
    lk_check "SIGKILL: the session stays locked ($(for o in $(lk_outputs); do lk_look "$o"; done | tr '\n' ' '))" lk_none_open
    lk_start --lock --no-water --seed 4
    sleep 1
    lk_check "a second --lock is running" kill -0 "$PID"
    lk_unlock "a second --lock takes the lock over"
}

cell_idle_lock() {
    lk_start --idle 2 --lock --no-water --seed 3
    lk_check "--idle --lock: locked after 2 idle seconds" lk_locked
    lk_type_password
    lk_check "--idle --lock: the right password unlocks, and it waits on" wl_wait_alive 15 lk_all open
    lk_check "--idle --lock: locked again after 2 idle seconds more" lk_locked
    kill -TERM "$PID"
    lk_ended "--idle --lock: SIGTERM while locked" 5 0 0
    sleep 1
    lk_check "--idle --lock: the session stays locked after SIGTERM" lk_none_open
    lk_start --lock --no-water
    sleep 1
    lk_unlock "--lock takes the idle saver's lock over"
}

# A protocol trace would print every key of the password typed: --lock goes without one.
cell_traced() {
    WAYLAND_DEBUG=1 lk_start --lock --no-water --seed 5
    lk_locked || { lk_check "locked with WAYLAND_DEBUG=1" false; wl_end; return 1; }
    wtype 'not the password'
    wtype -k Return
    wl_wait_alive 15 lk_warned
    lk_unlock "WAYLAND_DEBUG=1" 1
    lk_check "WAYLAND_DEBUG=1: its one line says the trace is off ($(head -c 200 "$WL_TMP/err"))" \
        grep -q 'ignores WAYLAND_DEBUG' "$WL_TMP/err"
    lk_check "WAYLAND_DEBUG=1: no protocol trace, no key events ($(wl_trace_count .) trace lines)" \
        sh -c "[ $(wl_trace_count .) -eq 0 ] && ! grep -q -e 'wl_keyboard' -e 'not the password' -e '$LK_PASSWORD' '$WL_TMP/err'"
}

# --- what a hostile world does while it is locked (under sway)
cell_hostile_pam() {
    lk_pam "auth requisite pam_deny.so"
    lk_start --lock --no-water
    lk_locked || { lk_check "locked with a PAM service that denies" false; wl_end; return; }
    lk_type_password
    lk_check "a PAM service that denies everyone: the right password is refused" wl_wait_alive 15 lk_warned
    lk_still_locked "PAM denies"
    lk_pam "auth required pam_brinewhistle_missing.so"
    wtype x
    wtype -k Return
    sleep 3
    wtype y
    wtype -k Return
    said_once() { [ "$(grep -c 'the password cannot be checked' "$WL_TMP/err")" -eq 1 ]; }
    lk_check "a PAM module that is missing: one line ($(head -1 "$WL_TMP/err"))" wl_wait_alive 15 said_once
    lk_still_locked "PAM module missing" 1
    cp "$LK_PAM_SHIPPED" "$LK_PAM"
    lk_unlock "PAM back" 1
}

cell_hostile_keys() {
    lk_start --lock --no-water
    lk_locked || { lk_check "locked for the long password" false; wl_end; return; }
    python3 "$WL_LIB_DIR/wayland_socket.py" --flood "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" 100000
    lk_check "a password of 100 kB typed: said to be too long" wl_wait_alive 30 lk_warned
    lk_still_locked "100 kB typed"
    wtype -P a -s 1500 -p a
    wtype -P Return -s 1500 -p Return
    sleep 3
    lk_still_locked "keys held down"
    lk_unlock "after the long password and the held keys"
}

cell_hostile_outputs() {
    local second=$1 third
    lk_start --lock --no-water
    lk_locked || { lk_check "locked before an output goes" false; wl_end; return; }
    swaymsg output "$second" unplug >/dev/null
    gone() { ! lk_outputs | grep -qx "$second"; }
    wl_wait_until 5 gone
    sleep 1
    lk_still_locked "$second unplugged while locked"
    third=$(wl_add_output 1280x720)
    lk_check "$third plugged in while locked gets a lock surface of its own" wl_wait_alive 10 lk_all locked
    lk_unlock "outputs changed while locked"
}

cell_hostile_compositor() {
    lk_start --lock --no-water
    lk_locked || { lk_check "locked before the compositor goes" false; wl_end; return; }
    wl_stop_sway
    lk_ended "the compositor gone while locked: one line" 5 1 1
}

lk_desktop() {
    "$WL_BIN" --wallpaper --seed 2 >/dev/null 2>"$WL_TMP/wallpaper.err" &
    WL_PIDS+=("$!")
    LK_DESKTOP=$!
    lk_check "the desktop under the lock: water on every output" wl_wait_until 10 lk_all open
    lk_band
}

for compositor in sway labwc; do
    if ! command -v "$compositor" >/dev/null; then
        wl_log "== $compositor: not installed here, skipped"
        continue
    fi
    MX_NAME="$compositor $(version_of "$compositor")"
    wl_log "== $MX_NAME, as $LK_USER"
    if [ "$compositor" = sway ]; then
        wl_start_sway
        second=$(wl_add_output 1280x720) && swaymsg output "$second" position 1280 0 >/dev/null
    else
        run_labwc || { lk_check "started headless" false; mx_stop; continue; }
        wtype -s 3600000 &
        WL_PIDS+=("$!")
        MX_KEYBOARD_PID=$!
    fi
    python3 "$WL_LIB_DIR/wayland_socket.py" --globals "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" >"$WL_TMP/globals"
    if ! mx_has ext_session_lock_manager_v1; then
        lk_start --lock
        lk_ended "no ext_session_lock_manager_v1: one line" 5 2 1
        [ "$compositor" = sway ] && wl_stop_sway || mx_stop
        continue
    fi
    lk_desktop
    cell_lock && cell_killed && cell_idle_lock && cell_traced
    if [ "$compositor" = sway ]; then
        cell_hostile_pam
        cell_hostile_keys
        cell_hostile_outputs "$second"
        cell_hostile_compositor
    else
        mx_stop
    fi
    kill "$LK_DESKTOP" 2>/dev/null
done

echo
echo "The locked saver, compositor by compositor:"
printf '  %s\n' "${LK_TABLE[@]}"
wl_summary "wayland lock"
