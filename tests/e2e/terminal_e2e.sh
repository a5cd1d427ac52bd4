#!/usr/bin/env bash
# End-to-end checks of the brinewhistle Linux program: its command line and headless
# printing, then the aquarium itself driven in a private tmux server (fixed 100x40 pane):
# water, castle and fish on screen, the keys and signals that end it, stop and continue,
# resizes, a vanished terminal, and a terminal restored exactly every time.
#
# Usage: terminal_e2e.sh /path/to/brinewhistle
# Prints one line per check and PASS or FAIL at the end; exits non-zero on failure.
set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 /path/to/brinewhistle" >&2
    exit 2
fi
BIN="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
if ! command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux is not installed"
    exit 1
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/bw-e2e.XXXXXX")"
# Private servers whose sockets live in the work folder, so nothing is left behind.
SOCKET="$WORK/tmux.sock"
cleanup() {
    tmux -S "$SOCKET" kill-server >/dev/null 2>&1
    tmux -S "$SOCKET-gone" kill-server >/dev/null 2>&1
    tmux -S "$SOCKET-stop" kill-server >/dev/null 2>&1
    tmux -S "$SOCKET-lock" kill-server >/dev/null 2>&1
    tmux -S "$SOCKET-desk" kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Hermetic settings: an empty config folder unless a check writes one.
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/brinewhistle"
SETTINGS="$XDG_CONFIG_HOME/brinewhistle/settings.ini"

CHECKS=0
FAILURES=0
pass() { CHECKS=$((CHECKS + 1)); echo "  ok    $1"; }
fail() {
    CHECKS=$((CHECKS + 1)); FAILURES=$((FAILURES + 1))
    echo "  FAIL  $1"
    if [ $# -gt 1 ] && [ -n "$2" ]; then printf '%s\n' "$2" | head -45 | sed 's/^/        | /'; fi
}
section() { echo "== $1"; }
strip_ansi() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'; }

# ---------------------------------------------------------------------------------------
section "command line"

"$BIN" --help >"$WORK/out" 2>"$WORK/err"; rc=$?
if [ $rc -eq 0 ] && grep -q -- '--print' "$WORK/out" && grep -q -- '--exit-on-esc' "$WORK/out" && [ ! -s "$WORK/err" ]; then
    pass "--help describes the options and exits 0"
else
    fail "--help describes the options and exits 0" "rc=$rc"
fi

while IFS= read -r args; do
    # shellcheck disable=SC2086
    timeout 20 "$BIN" $args >"$WORK/out" 2>"$WORK/err" </dev/null; rc=$?
    lines=$(wc -l <"$WORK/err")
    if [ $rc -eq 2 ] && [ "$lines" -eq 1 ] && [ ! -s "$WORK/out" ] && grep -q '^brinewhistle: ' "$WORK/err"; then
        pass "refused with one line and status 2: $args"
    else
        fail "refused with one line and status 2: $args" "rc=$rc stderr: $(cat "$WORK/err")"
    fi
done <<'EOF'
--bogus
stray
--fish
--fish 2147483648
--fish many
--print --size 0x25
--print --size 80x-3
--print --size 80
--print --size 10001x2
--print --size 2001x2000
--print --size
--print --ticks -1
--print --gallery
--colors
EOF

"$BIN" >"$WORK/out" 2>"$WORK/err" </dev/null; rc=$?
if [ $rc -eq 2 ] && [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q 'not a terminal' "$WORK/err"; then
    pass "without a terminal and without --print: one line, status 2"
else
    fail "without a terminal and without --print: one line, status 2" "rc=$rc stderr: $(cat "$WORK/err")"
fi

# ---------------------------------------------------------------------------------------
section "headless printing"

# A picture of exactly C columns and R rows; with --colors, a blank line and a colour map
# whose '.' cells are blanks in the picture.
check_picture() { # file columns rows with_colors
    awk -v c="$2" -v r="$3" -v colours="$4" '
        { line[NR] = $0 }
        END {
            total = colours ? 2 * r + 1 : r
            if (NR != total) { print "lines: " NR " want " total; exit 1 }
            for (i = 1; i <= r; i++) if (length(line[i]) != c) { print "row " i " has " length(line[i]) " chars"; exit 1 }
            if (!colours) exit 0
            if (line[r + 1] != "") { print "no blank line after the picture"; exit 1 }
            for (i = 1; i <= r; i++) {
                m = line[r + 1 + i]
                if (length(m) != c || m !~ /^[0-9a-f.]*$/) { print "colour row " i ": " m; exit 1 }
                for (j = 1; j <= c; j++)
                    if (substr(m, j, 1) == "." && substr(line[i], j, 1) != " ") { print "empty cell drawn at " j "," i; exit 1 }
            }
        }' "$1"
}

"$BIN" --print --size 80x25 --seed 7 --ticks 20 >"$WORK/p1" 2>"$WORK/err"; rc=$?
msg=$(check_picture "$WORK/p1" 80 25 0)
if [ $rc -eq 0 ] && [ -z "$msg" ] && [ ! -s "$WORK/err" ]; then pass "--print --size 80x25 prints 25 rows of 80 characters"
else fail "--print --size 80x25 prints 25 rows of 80 characters" "rc=$rc $msg"; fi

"$BIN" --print --size 80x25 --seed 7 --ticks 20 >"$WORK/p2"
if cmp -s "$WORK/p1" "$WORK/p2"; then pass "the same seed prints the same picture"
else fail "the same seed prints the same picture" "$(diff "$WORK/p1" "$WORK/p2" | head -20)"; fi

"$BIN" --print --size 80x25 --seed 8 --ticks 20 >"$WORK/p3"
if ! cmp -s "$WORK/p1" "$WORK/p3"; then pass "another seed prints another picture"
else fail "another seed prints another picture"; fi

"$BIN" --print --size 100x40 --seed 7 --ticks 30 --colors >"$WORK/p4"; rc=$?
msg=$(check_picture "$WORK/p4" 100 40 1)
if [ $rc -eq 0 ] && [ -z "$msg" ]; then pass "--colors adds a matching colour map"
else fail "--colors adds a matching colour map" "rc=$rc $msg"; fi

# Water lines: rows 7 to 10 are well inked with water, and not with --no-water.
ink_of_rows() { awk -v from="$2" -v to="$3" 'NR >= from && NR <= to { n += gsub(/[^ ]/, "&") } END { print n + 0 }' "$1"; }
"$BIN" --print --size 100x40 --seed 7 >"$WORK/water"
"$BIN" --print --size 100x40 --seed 7 --no-water >"$WORK/dry"
wet=$(ink_of_rows "$WORK/water" 7 10); dry=$(ink_of_rows "$WORK/dry" 7 10)
if [ "$wet" -ge 100 ] && [ "$dry" -lt 40 ]; then pass "water rows 7-10 ($wet cells inked; $dry with --no-water)"
else fail "water rows 7-10 ($wet cells inked; $dry with --no-water)" "$(head -12 "$WORK/water")"; fi

# Grids too small for every creature, run for a while: never a crash, always the right shape.
for size in 1x1 2x1 1x2 3x3 10x5 14x6 15x16 16x17 20x8 30x12 46x9 47x10; do
    c=${size%x*}; r=${size#*x}
    timeout 60 "$BIN" --print --size "$size" --ticks 400 --fish 50 >"$WORK/small" 2>"$WORK/err"; rc=$?
    msg=$(check_picture "$WORK/small" "$c" "$r" 0)
    if [ $rc -eq 0 ] && [ -z "$msg" ]; then pass "tiny grid $size for 400 ticks"
    else fail "tiny grid $size for 400 ticks" "rc=$rc $msg $(cat "$WORK/err")"; fi
done

# A pool kept full: far more fish than the 200 slots on a huge grid.
timeout 120 "$BIN" --print --size 2000x2000 --fish 5000 --ticks 30 >/dev/null 2>"$WORK/err"; rc=$?
if [ $rc -eq 0 ]; then pass "a full pool (2000x2000, 5000 fish, 30 ticks)"
else fail "a full pool (2000x2000, 5000 fish, 30 ticks)" "rc=$rc $(cat "$WORK/err")"; fi

# The settings file: stored counts taken as they are; a bad value named on stderr.
for stored in 5000 -3; do
    printf '[param]\nnbpoisson=%s\n' "$stored" >"$SETTINGS"
    timeout 60 "$BIN" --print --size 240x67 --ticks 100 >"$WORK/out" 2>"$WORK/err"; rc=$?
    if [ $rc -eq 0 ] && [ ! -s "$WORK/err" ] && [ -z "$(check_picture "$WORK/out" 240 67 0)" ]; then
        pass "nbpoisson=$stored in the settings file"
    else
        fail "nbpoisson=$stored in the settings file" "rc=$rc $(cat "$WORK/err")"
    fi
done
printf '[param]\nnbpoisson=lots\nsansEau=1\n' >"$SETTINGS"
"$BIN" --print --size 100x40 --seed 7 >"$WORK/out" 2>"$WORK/err"; rc=$?
if [ $rc -eq 0 ] && [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q "$SETTINGS" "$WORK/err" &&
    grep -q 'nbpoisson' "$WORK/err" && grep -q '"lots"' "$WORK/err" && [ "$(ink_of_rows "$WORK/out" 7 10)" -lt 40 ]; then
    pass "a non-integer setting: one warning naming file, key and value; the other keys still read"
else
    fail "a non-integer setting: one warning naming file, key and value; the other keys still read" "rc=$rc $(cat "$WORK/err")"
fi
rm -f "$SETTINGS"

# Settings files that would hang or flood the program: one warning each, then the defaults.
for kind in fifo zero sparse; do
    rm -rf "$SETTINGS"
    case $kind in
        fifo) mkfifo "$SETTINGS" ;;
        zero) ln -s /dev/zero "$SETTINGS" ;;
        sparse) printf '[param]\nnbpoisson=3\n' >"$SETTINGS"; truncate -s 1G "$SETTINGS" ;;
    esac
    timeout 10 "$BIN" --print --size 40x20 --seed 7 >"$WORK/out" 2>"$WORK/err"; rc=$?
    if [ $rc -eq 0 ] && [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q 'using the default settings' "$WORK/err" &&
        [ "$(wc -l <"$WORK/out")" -eq 20 ]; then
        pass "a settings file that is a $kind: one warning, the defaults"
    else
        fail "a settings file that is a $kind: one warning, the defaults" "rc=$rc $(head -c 300 "$WORK/err")"
    fi
done
rm -rf "$SETTINGS"
printf '[param]\nsansEau=\033]0;title\007\033[2J\nnbpoison=3\n' >"$SETTINGS"
"$BIN" --print --size 40x20 --seed 7 >"$WORK/out" 2>"$WORK/err"; rc=$?
if [ $rc -eq 0 ] && [ "$(wc -l <"$WORK/err")" -eq 2 ] && ! grep -q $'\x1b' "$WORK/err" &&
    grep -q '\\x1b\[2J' "$WORK/err" && grep -q '"nbpoison"' "$WORK/err"; then
    pass "control bytes in a value are shown escaped; an unknown key is named"
else
    fail "control bytes in a value are shown escaped; an unknown key is named" "rc=$rc $(cat -v "$WORK/err")"
fi
rm -f "$SETTINGS"

# Output into a pipe closed early: a quiet, prompt end.
timeout 60 "$BIN" --print --size 2000x2000 2>"$WORK/err" | head -c 100 >/dev/null
rc=${PIPESTATUS[0]}
if [ "$rc" -eq 0 ] && [ ! -s "$WORK/err" ]; then pass "printing into a closed pipe ends quietly"
else fail "printing into a closed pipe ends quietly" "rc=$rc $(cat "$WORK/err")"; fi
# A picture into a pipe or a FIFO whose reader leaves at once: the same rule.
"$BIN" --png - --ticks 1 2>"$WORK/err" | true
rc=${PIPESTATUS[0]}
mkfifo "$WORK/fifo"
(true <"$WORK/fifo" &)
"$BIN" --png "$WORK/fifo" --ticks 1 2>>"$WORK/err"
fifo_rc=$?
if [ "$rc" -eq 0 ] && [ "$fifo_rc" -eq 0 ] && [ ! -s "$WORK/err" ]; then pass "--png into a pipe or a FIFO closed early ends quietly"
else fail "--png into a pipe or a FIFO closed early ends quietly" "pipe rc=$rc, FIFO rc=$fifo_rc $(cat "$WORK/err")"; fi

COLORTERM=truecolor "$BIN" --gallery >"$WORK/gallery" 2>"$WORK/err"; rc=$?
if [ $rc -eq 0 ] && grep -q '^castel ' "$WORK/gallery" && grep -q '^fish18 ' "$WORK/gallery" &&
    grep -q $'\x1b\\[38;2;' "$WORK/gallery"; then
    pass "--gallery shows every drawing by name, in colour"
else
    fail "--gallery shows every drawing by name, in colour" "rc=$rc $(head -5 "$WORK/gallery")"
fi
NO_COLOR=1 "$BIN" --gallery >"$WORK/gallery" 2>"$WORK/err"; rc=$?
if [ $rc -eq 0 ] && grep -q '^castel ' "$WORK/gallery" && ! grep -q $'\x1b' "$WORK/gallery"; then
    pass "--gallery with NO_COLOR: not one escape sequence"
else
    fail "--gallery with NO_COLOR: not one escape sequence" "rc=$rc $(grep -m 3 $'\x1b' "$WORK/gallery" | cat -v)"
fi

# Rows of the castle and of the fish, as the gallery draws them, to look for on screen.
strip_ansi <"$WORK/gallery" >"$WORK/gallery.txt"
art_rows() { # name-pattern: the drawing's rows, two-space indent removed, right-trimmed
    awk -v pattern="$1" '
        /^[^ ]/ { inside = ($1 ~ pattern); next }
        inside && /^  / && !/^ frame/ { row = substr($0, 3); sub(/ +$/, "", row); print row }' "$WORK/gallery.txt"
}
art_rows '^castel$' >"$WORK/castle.rows"
art_rows '^fish[0-9][0-9]$' | sed 's/^ *//' | awk 'length($0) >= 3' | sort -u >"$WORK/fish.rows"

# ---------------------------------------------------------------------------------------
section "the aquarium in tmux (100x40)"

T() { tmux -S "$SOCKET" "$@"; }
T -f /dev/null new-session -d -s main -x 100 -y 40 \
    "env -u TMUX PS1='PROMPT\$ ' XDG_CONFIG_HOME='$XDG_CONFIG_HOME' bash --norc --noprofile"
T set -g window-size manual
T set -g remain-on-exit off

cat >"$WORK/run.sh" <<EOF
#!/bin/sh
echo \$\$ > "$WORK/pid"
exec "$BIN" "\$@"
EOF
chmod +x "$WORK/run.sh"

state() { T display -p -t main "#{alternate_on} #{cursor_flag}"; }
screen() { T capture-pane -p -t main; }
wait_until() { # seconds command...: true once the command succeeds
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
is_running() { [ "$(state)" = "1 0" ]; }
is_restored() { [ "$(state)" = "0 1" ] && screen | grep -v '^ *$' | tail -n 1 | grep -q 'PROMPT\$ *$'; }
saver_pid() { cat "$WORK/pid" 2>/dev/null; }

# Starts the aquarium with these options from a known shell screen; false if it never shows.
start_saver() { # env-assignments options...
    local envs=$1; shift
    rm -f "$WORK/pid"
    T send-keys -t main "clear; stty -g > '$WORK/stty.before'; echo BEFORE-MARKER; $envs '$WORK/run.sh' $*; echo EXIT-STATUS=\$?" Enter
    wait_until 5 is_running
}

# After the aquarium ended: main screen, prompt and cursor back, and the same terminal modes.
expect_restored() { # label
    if ! wait_until 5 is_restored; then
        fail "$1: terminal restored" "state $(state); screen:
$(screen | tail -n 8)"
        return
    fi
    T send-keys -t main "stty -g > '$WORK/stty.after'; echo AFTER-MARKER" Enter
    if wait_until 5 sh -c "tmux -S '$SOCKET' capture-pane -p -t main | grep -q '^AFTER-MARKER'" &&
        cmp -s "$WORK/stty.before" "$WORK/stty.after" && screen | grep -q '^BEFORE-MARKER'; then
        pass "$1: terminal restored (screen, cursor, modes)"
    else
        fail "$1: terminal restored (screen, cursor, modes)" "stty before: $(cat "$WORK/stty.before" 2>/dev/null)
stty after:  $(cat "$WORK/stty.after" 2>/dev/null)
$(screen | tail -n 8)"
    fi
}

expect_alive_after() { # seconds label
    sleep "$1"
    if is_running && kill -0 "$(saver_pid)" 2>/dev/null; then pass "$2"; else fail "$2" "state $(state)"; fi
}

# The castle stands on the bottom: at some column, most of its inked cells are on
# screen in place (seaweed in front and passing fish hide a few).
castle_found() {
    local h; h=$(wc -l <"$WORK/castle.rows")
    [ "$h" -gt 0 ] || return 1
    T capture-pane -p -N -t main | tail -n "$h" >"$WORK/bottom"
    awk -v h="$h" '
        NR == FNR { want[FNR] = $0; next }
        { shown[FNR] = $0 }
        END {
            best = 0; total = 0
            for (r = 1; r <= h; r++) { w = want[r]; for (j = 1; j <= length(w); j++) if (substr(w, j, 1) != " ") total++ }
            if (total == 0) exit 1
            for (c = -40; c <= 300; c++) {
                hit = 0
                for (r = 1; r <= h; r++) {
                    w = want[r]
                    for (j = 1; j <= length(w); j++) {
                        ch = substr(w, j, 1)
                        if (ch != " " && c + j >= 1 && substr(shown[r], c + j, 1) == ch) hit++
                    }
                }
                if (hit > best) best = hit
            }
            exit !(best * 10 >= total * 7)
        }' "$WORK/castle.rows" "$WORK/bottom"
}
fish_found() {
    screen | sed -n '11,$p' >"$WORK/under"
    grep -c -F -f "$WORK/fish.rows" "$WORK/under" | awk '{ exit !($1 >= 1) }'
}

if start_saver "COLORTERM=truecolor" --fish 12; then
    pass "starts over the whole pane: alternate screen, cursor hidden"
    sleep 1
    screen >"$WORK/shot1"
    wet=$(ink_of_rows "$WORK/shot1" 7 10)
    if [ "$wet" -ge 150 ]; then pass "water rows on screen ($wet cells)"; else fail "water rows on screen ($wet cells)" "$(head -12 "$WORK/shot1")"; fi
    if wait_until 5 castle_found; then pass "castle on the bottom"
    else fail "castle on the bottom" "$(screen | tail -n 12)
castle:
$(cat "$WORK/castle.rows")"; fi
    if wait_until 8 fish_found; then pass "fish under water"; else fail "fish under water" "$(screen | sed -n '11,40p')"; fi
    T capture-pane -e -p -t main >"$WORK/shot-e"
    if grep -q $'\x1b\\[38;2;' "$WORK/shot-e"; then pass "24-bit colour with COLORTERM=truecolor"
    else fail "24-bit colour with COLORTERM=truecolor" "$(head -c 400 "$WORK/shot-e" | cat -v)"; fi
    # The checks above may all succeed within one tick, so give the picture time to change.
    picture_moved() { screen >"$WORK/shot2"; ! cmp -s "$WORK/shot1" "$WORK/shot2"; }
    if wait_until 3 picture_moved; then pass "the picture moves"; else fail "the picture moves"; fi
    T send-keys -t main q
    expect_restored "a key"
else
    fail "starts over the whole pane: alternate screen, cursor hidden" "state $(state); $(screen | tail -5)"
fi

# Without COLORTERM the colours are what terminfo gives the terminal type: 256 for
# xterm-256color; 8 for screen (tmux's own type), so only the 16 basic ones. Each run
# ends by Enter.
colours_for_term() { # term label wanted-pattern unwanted-pattern
    if start_saver "COLORTERM= TERM=$1"; then
        sleep 0.5
        T capture-pane -e -p -t main >"$WORK/shot-e"
        if grep -q "$3" "$WORK/shot-e" && ! grep -q "$4" "$WORK/shot-e"; then pass "$2"
        else fail "$2" "$(head -c 400 "$WORK/shot-e" | cat -v)"; fi
        T send-keys -t main Enter
        expect_restored "Enter with TERM=$1"
    else
        fail "starts with COLORTERM unset and TERM=$1"
    fi
}
colours_for_term xterm-256color "256 colours without COLORTERM, as terminfo says of xterm-256color" \
    $'\x1b\\[38;5;' $'\x1b\\[38;2;'
colours_for_term screen "the 16 basic colours with TERM=screen, and no others" \
    $'\x1b\\[\\(3[1-7]\\|9[0-7]\\)m' $'\x1b\\[38;[25];'
colours_for_term vt100 "no colours with TERM=vt100, whose terminfo entry has none" \
    '~~~' $'\x1b\\[\\(3[0-9]\\|9[0-7]\\|38;\\)'

if start_saver "" --exit-on-esc; then
    T send-keys -t main x Up Right F5 PageDown M-x
    expect_alive_after 1 "--exit-on-esc: letters, arrows, function keys and Alt chords do not end it"
    T send-keys -t main Escape
    expect_restored "Escape with --exit-on-esc"
else
    fail "starts with --exit-on-esc"
fi

printf '[param]\nexitOnlyOnESC=1\n' >"$SETTINGS"
if start_saver ""; then
    T send-keys -t main y Down
    expect_alive_after 1 "exitOnlyOnESC=1 from the settings file: a letter does not end it"
    T send-keys -t main C-c
    expect_restored "Ctrl-C with exitOnlyOnESC"
else
    fail "starts with exitOnlyOnESC=1"
fi
rm -f "$SETTINGS"

# Every signal that ends the program restores the terminal first, then ends it by that
# same signal, so the shell sees status 128 + the signal's number.
exit_status_shown() { screen | grep -q "^EXIT-STATUS=$1\$"; }
for signal in TERM HUP INT QUIT USR1 USR2 ALRM; do
    if start_saver ""; then
        kill -s "$signal" "$(saver_pid)"
        expect_restored "SIG$signal"
        status=$((128 + $(kill -l "$signal")))
        if [ "$signal" = INT ]; then
            # A job that died of SIGINT makes bash abandon the rest of the command line.
            if ! screen | grep -q '^EXIT-STATUS='; then pass "SIGINT: ended by the signal (the shell dropped the rest of the line)"
            else fail "SIGINT: ended by the signal (the shell dropped the rest of the line)" "$(screen | grep EXIT-STATUS)"; fi
        elif wait_until 2 exit_status_shown "$status"; then pass "SIG$signal: ended by the signal (status $status)"
        else fail "SIG$signal: ended by the signal (status $status)" "$(screen | grep EXIT-STATUS)"; fi
    else
        fail "starts for SIG$signal"
    fi
done

# Ctrl-C stops a shell loop around the program, as it stops any program the loop runs:
# the prompt comes back and stays, with no new aquarium started by the loop.
rm -f "$WORK/pid"
T send-keys -t main "clear; while :; do '$WORK/run.sh'; done" Enter
if wait_until 5 is_running; then
    T send-keys -t main C-c
    if wait_until 5 is_restored && sleep 1 && is_restored && ! kill -0 "$(saver_pid)" 2>/dev/null; then
        pass "Ctrl-C ends a shell loop around the program"
    else
        fail "Ctrl-C ends a shell loop around the program" "state $(state); $(screen | tail -n 5)"
        T send-keys -t main C-c; sleep 0.3; T send-keys -t main q
    fi
else
    fail "starts inside a shell loop"
fi

# Stopped from outside and continued: it goes on drawing and still ends on a key. A
# server of its own runs the program without a shell, whose job control would take a
# stopped job out of the foreground.
rm -f "$WORK/pid"
tmux -S "$SOCKET-stop" -f /dev/null new-session -d -s stop -x 80 -y 24 "'$WORK/run.sh'"
if wait_until 5 test -s "$WORK/pid" && sleep 1; then
    pid=$(saver_pid)
    kill -STOP "$pid"
    sleep 1
    tmux -S "$SOCKET-stop" capture-pane -p -t stop >"$WORK/stopped"
    kill -CONT "$pid"
    sleep 1
    if kill -0 "$pid" 2>/dev/null && ! tmux -S "$SOCKET-stop" capture-pane -p -t stop | cmp -s - "$WORK/stopped"; then
        pass "SIGSTOP then SIGCONT: drawing goes on"
    else
        fail "SIGSTOP then SIGCONT: drawing goes on" "$(tmux -S "$SOCKET-stop" capture-pane -p -t stop | tail -n 5)"
    fi
    tmux -S "$SOCKET-stop" send-keys -t stop q
    if wait_until 5 sh -c "! kill -0 $pid 2>/dev/null"; then pass "a key after SIGSTOP and SIGCONT ends it"
    else fail "a key after SIGSTOP and SIGCONT ends it"; kill -9 "$pid" 2>/dev/null; fi
else
    fail "starts for SIGSTOP and SIGCONT"
fi
tmux -S "$SOCKET-stop" kill-server >/dev/null 2>&1

if start_saver ""; then
    T send-keys -t main C-z
    if wait_until 5 is_restored; then
        pass "Ctrl-Z: terminal restored before the stop"
        T send-keys -t main "stty -g > '$WORK/stty.stopped'; fg" Enter
        if wait_until 5 is_running && cmp -s "$WORK/stty.before" "$WORK/stty.stopped"; then
            sleep 0.5
            if [ "$(screen | ink_of_rows /dev/stdin 7 10)" -ge 150 ]; then pass "fg: redrawn in full"
            else fail "fg: redrawn in full" "$(screen | head -12)"; fi
        else
            fail "Ctrl-Z then fg: modes restored while stopped, running again" "state $(state)"
        fi
    else
        fail "Ctrl-Z: terminal restored before the stop" "state $(state)"
    fi
    T send-keys -t main q
    expect_restored "a key after stop and continue"
else
    fail "starts for Ctrl-Z"
fi

if start_saver ""; then
    T resize-window -t main -x 60 -y 20
    water_width() { screen | sed -n '7p' | awk '{ print length($0) }'; }
    narrow_water() { w=$(water_width); [ "$w" -ge 55 ] && [ "$w" -le 60 ]; }
    if wait_until 3 narrow_water && [ "$(state)" = "1 0" ]; then pass "resize to 60x20: started again at the new size"
    else fail "resize to 60x20: started again at the new size" "water row width $(water_width); $(screen)"; fi
    for i in $(seq 1 12); do
        T resize-window -t main -x 100 -y 40
        T resize-window -t main -x 1 -y 1
        T resize-window -t main -x 46 -y 9
        T resize-window -t main -x 130 -y 50
    done
    T resize-window -t main -x 100 -y 40
    expect_alive_after 0.8 "48 resizes in a burst, down to 1x1"
    fills_width() { [ "$(water_width)" -ge 95 ]; }
    if wait_until 3 fills_width; then pass "after the burst the picture fills 100 columns"
    else fail "after the burst the picture fills 100 columns" "$(screen | head -12)"; fi
    T send-keys -t main q
    if wait_until 5 is_restored; then pass "a key after the resizes: terminal restored"; else fail "a key after the resizes: terminal restored" "state $(state)"; fi
else
    fail "starts for the resize checks"
fi

for size in 10x5 46x9; do
    T resize-window -t main -x "${size%x*}" -y "${size#*x}"
    if start_saver "" --fish 30; then
        expect_alive_after 1.5 "a $size terminal"
        T send-keys -t main q
        if wait_until 5 is_restored; then pass "a $size terminal: a key ends it"; else fail "a $size terminal: a key ends it"; fi
    else
        fail "starts in a $size terminal"
    fi
done
T resize-window -t main -x 100 -y 40

# The terminal goes away under it: the pane is killed, the program must end by itself.
# A server of its own, as tmux 3.3 fails to add a window while window-size is manual.
rm -f "$WORK/pid"
tmux -S "$SOCKET-gone" -f /dev/null new-session -d -s gone -x 80 -y 24 "'$WORK/run.sh'"
wait_until 5 test -s "$WORK/pid"
pid=$(saver_pid)
sleep 0.5
tmux -S "$SOCKET-gone" kill-server >/dev/null 2>&1
if [ -n "$pid" ] && wait_until 5 sh -c "! kill -0 $pid 2>/dev/null"; then pass "ends when its terminal is closed"
else fail "ends when its terminal is closed" "pid $pid still running"; kill -9 "$pid" 2>/dev/null; fi

# ---------------------------------------------------------------------------------------
section "as tmux's lock command"

# A client must be attached for tmux to lock it: the locked server's client runs in a
# pane of a second server, whose screen is the user's terminal here.
LOCK="$SOCKET-lock"
tmux -S "$LOCK" -f /dev/null new-session -d -s locked -x 100 -y 30 \
    "env -u TMUX PS1='LOCKED-SHELL\$ ' bash --norc --noprofile"
tmux -S "$LOCK" set -g lock-command "'$WORK/run.sh' --fish 8"
tmux -S "$SOCKET-desk" -f /dev/null new-session -d -s desk -x 100 -y 31 "env -u TMUX tmux -S '$LOCK' attach -t locked"
desk() { tmux -S "$SOCKET-desk" capture-pane -p -t desk; }
shell_shown() { desk | grep -q 'LOCKED-SHELL\$'; }
water_shown() { desk | grep -q '~~~~~~~~~~~~~~~~~~~~'; }
rm -f "$WORK/pid"
if wait_until 5 shell_shown; then
    client=$(tmux -S "$LOCK" list-clients -F '#{client_name}' | head -1)
    tmux -S "$LOCK" lock-client -t "$client"
    if wait_until 5 water_shown && ! shell_shown; then pass "tmux lock-client: the aquarium covers the terminal"
    else fail "tmux lock-client: the aquarium covers the terminal" "$(desk | head -12)"; fi
    tmux -S "$SOCKET-desk" send-keys -t desk x
    if wait_until 5 shell_shown && ! water_shown; then pass "tmux lock: a key gives the shell back"
    else fail "tmux lock: a key gives the shell back" "$(desk | tail -8)"; fi
    pid=$(saver_pid)
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then pass "tmux lock: the aquarium has ended"
    else fail "tmux lock: the aquarium has ended" "pid '$pid'"; fi
else
    fail "tmux lock: the client shows its shell" "$(desk | tail -5)"
fi
tmux -S "$SOCKET-lock" kill-server >/dev/null 2>&1
tmux -S "$SOCKET-desk" kill-server >/dev/null 2>&1

# ---------------------------------------------------------------------------------------
echo
if [ "$FAILURES" -eq 0 ]; then
    echo "PASS: terminal end-to-end ($CHECKS checks)"
    exit 0
fi
echo "FAIL: terminal end-to-end ($FAILURES of $CHECKS checks failed)"
exit 1
