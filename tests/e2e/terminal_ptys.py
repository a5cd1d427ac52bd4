#!/usr/bin/env python3
"""The terminal program on bare pseudo-terminals, where tmux cannot go: a terminal that
nobody reads, a standard output that goes away while the aquarium runs, key sequences
split across reads, a terminal larger than the cell ceiling, and the colour codes (or
the refusal) each kind of terminal gets.

Usage: terminal_ptys.py /path/to/brinewhistle
Prints one line per check (with the measured times) and exits non-zero on a failure.
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

LEAVE = b"\x1b[0m\x1b[?25h\x1b[?1049l"
CANCEL = b"\x18"
failures = 0


def check(ok, label, detail=""):
    global failures
    print(f"  {'ok  ' if ok else 'FAIL'}  {label}")
    if not ok:
        failures += 1
        if detail:
            print(f"        | {detail}")


def open_pty(columns, rows):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    return master, slave


def drain(fd, quiet_s=0.3):
    data = bytearray()
    while select.select([fd], [], [], quiet_s)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data.extend(chunk)
    return bytes(data)


def collect(fd, into):
    def run():
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            into.extend(chunk)
    threading.Thread(target=run, daemon=True).start()


def wait_for_end(process, limit_s):
    start = time.monotonic()
    try:
        code = process.wait(timeout=limit_s)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None, limit_s
    return code, time.monotonic() - start


def stalled_terminal(program, env, name):
    """Nobody reads the terminal: its buffer fills and the program waits to write. A quit
    signal must still end it at once, by that signal, and the restore sequence must be
    what the terminal shows once someone reads it again."""
    master, slave = open_pty(300, 100)
    process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True)
    os.close(slave)
    time.sleep(1.5)  # a 300x100 picture fills the terminal's buffer well before this
    number = getattr(signal, name)
    process.send_signal(number)
    code, took = wait_for_end(process, 5)
    check(code == -number, f"{name} with a terminal that nobody reads: ended by {name} after {took:.3f} s",
          f"returncode {code}")
    shown = drain(master)
    check(shown.endswith(CANCEL + LEAVE), f"{name}: the restore sequence follows once the terminal is read again",
          repr(shown[-60:]))
    os.close(master)


def output_goes_away(program, env):
    """Standard output is a second terminal that is closed under the running aquarium:
    the program ends by itself and sends the restore sequence to its controlling terminal."""
    control_master, control_slave = open_pty(100, 30)
    output_master, output_slave = open_pty(100, 30)
    control_name = os.ttyname(control_slave)

    def own_session():
        os.setsid()
        fd = os.open(control_name, os.O_RDWR)  # becomes the controlling terminal
        fcntl.ioctl(fd, termios.TIOCSCTTY, 0)
        os.close(fd)

    process = subprocess.Popen([program], stdin=control_slave, stdout=output_slave, stderr=subprocess.DEVNULL,
                               env=env, preexec_fn=own_session)
    os.close(control_slave)
    os.close(output_slave)
    on_control, on_output = bytearray(), bytearray()
    collect(control_master, on_control)
    collect(output_master, on_output)
    time.sleep(1.0)
    drawn = len(on_output)
    os.close(output_master)
    code, took = wait_for_end(process, 5)
    time.sleep(0.2)
    check(drawn > 1000 and code == 0, f"standard output closed: the program ends by itself after {took:.3f} s",
          f"{drawn} bytes drawn, returncode {code}")
    check(LEAVE in bytes(on_control), "standard output closed: the controlling terminal gets the restore sequence",
          repr(bytes(on_control)[-60:]))
    os.close(control_master)


def split_escape_sequences(program, env, chunk):
    """With --exit-on-esc, arrow keys pasted in pieces of CHUNK bytes (so the terminal's
    reads cut the sequences at every offset) do not end the aquarium; a real Escape then does."""
    master, slave = open_pty(100, 30)
    process = subprocess.Popen([program, "--exit-on-esc"], stdin=slave, stdout=slave, stderr=slave, env=env,
                               start_new_session=True)
    os.close(slave)
    shown = bytearray()
    collect(master, shown)
    time.sleep(0.5)
    paste = b"\x1b[A" * (300_000 // 3)
    for at in range(0, len(paste), chunk):
        os.write(master, paste[at:at + chunk])
    time.sleep(0.5)
    alive = process.poll() is None
    check(alive, f"--exit-on-esc: {len(paste)} bytes of arrow keys in pieces of {chunk} bytes do not end it",
          f"returncode {process.poll()}")
    os.write(master, b"\x1b")
    code, took = wait_for_end(process, 5)
    check(alive and code == 0, f"--exit-on-esc after the paste: Escape ends it after {took:.3f} s", f"returncode {code}")
    os.close(master)


def huge_terminal(program, env):
    """A terminal that says it is 65535 x 65535 cells: the aquarium draws within the cell
    ceiling. Prints the peak memory; ends by SIGTERM."""
    master, slave = open_pty(65535, 65535)
    process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True)
    os.close(slave)
    shown = bytearray()
    collect(master, shown)
    time.sleep(3)
    peak = "?"
    try:
        with open(f"/proc/{process.pid}/status") as status:
            peak = next((line.split()[1] for line in status if line.startswith("VmHWM:")), "?")
    except OSError:
        pass
    process.send_signal(signal.SIGTERM)
    code, took = wait_for_end(process, 10)
    check(code == -signal.SIGTERM and len(shown) > 100_000,
          f"a 65535x65535 terminal: drawn ({len(shown)} bytes), peak {peak} kB, ended by SIGTERM after {took:.3f} s",
          f"returncode {code}")
    os.close(master)


SGR = re.compile(rb"\x1b\[([0-9;]*)m")


def colour_codes(output):
    """The kinds of colour code in the output: 'truecolor' (38;2 / 48;2), '256' (38;5 /
    48;5), 'basic' (30-37, 40-47) and 'bright' (90-97, 100-107); a reset is no colour."""
    kinds = set()
    for match in SGR.finditer(output):
        params = match.group(1).split(b";")
        i = 0
        while i < len(params):
            p = int(params[i] or b"0")
            if p in (38, 48) and i + 1 < len(params):
                kinds.add("truecolor" if params[i + 1] == b"2" else "256")
                i += 5 if params[i + 1] == b"2" else 3
                continue
            if 30 <= p <= 37 or 40 <= p <= 47:
                kinds.add("basic")
            elif 90 <= p <= 97 or 100 <= p <= 107:
                kinds.add("bright")
            i += 1
    return kinds


def run_on_pty(program, env, seconds=1.2):
    """Runs the aquarium on a fresh 100x30 pty for a while, then presses a key. Returns
    its exit status, everything the terminal got and what it said on stderr."""
    master, slave = open_pty(100, 30)
    process = subprocess.Popen([program, "--seed", "3", "--fish", "12"], stdin=slave, stdout=slave,
                               stderr=subprocess.PIPE, env=env, start_new_session=True)
    os.close(slave)
    shown = bytearray()
    collect(master, shown)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        time.sleep(0.05)
    if process.poll() is None:
        os.write(master, b"x")
    code, _ = wait_for_end(process, 5)
    error = process.stderr.read().decode(errors="replace")
    time.sleep(0.1)
    os.close(master)
    return code, bytes(shown), error


def terminal_kinds(program, env):
    """Each terminal type gets the colours its terminfo entry (or NO_COLOR, COLORTERM)
    allows; one that cannot place the cursor is refused before anything is written."""
    base = {k: v for k, v in env.items() if k not in ("COLORTERM", "NO_COLOR", "TERM")}
    cases = [
        ("TERM=xterm-256color", {"TERM": "xterm-256color"}, {"256"}),
        ("TERM=xterm", {"TERM": "xterm"}, {"basic", "bright"}),
        ("TERM=linux (the console)", {"TERM": "linux"}, {"basic", "bright"}),
        ("TERM=screen", {"TERM": "screen"}, {"basic", "bright"}),
        ("TERM=xterm COLORTERM=truecolor", {"TERM": "xterm", "COLORTERM": "truecolor"}, {"truecolor"}),
        ("TERM=xterm-256color COLORTERM=24bit", {"TERM": "xterm-256color", "COLORTERM": "24bit"}, {"truecolor"}),
        ("NO_COLOR=1 COLORTERM=truecolor", {"TERM": "xterm-256color", "COLORTERM": "truecolor", "NO_COLOR": "1"},
         set()),
        ("NO_COLOR empty: as unset", {"TERM": "xterm-256color", "NO_COLOR": ""}, {"256"}),
    ]
    for label, extra, wanted in cases:
        code, shown, error = run_on_pty(program, dict(base, **extra))
        kinds = colour_codes(shown)
        # Every frame draws fish: a terminal given colours sees them in more than one.
        check(code == 0 and kinds == wanted and len(shown) > 2000,
              f"{label}: colour codes {sorted(kinds) or 'none'}, {len(shown)} bytes drawn, ended by a key",
              f"status {code}, wanted {sorted(wanted)}, stderr {error!r}")
    refusals = [
        ("TERM=dumb", {"TERM": "dumb"}, "cannot place the cursor"),
        ("an unknown TERM", {"TERM": "no-such-terminal-9"}, "unknown"),
        ("no TERM", {}, "TERM is not set"),
    ]
    for label, extra, says in refusals:
        code, shown, error = run_on_pty(program, dict(base, **extra), seconds=0.3)
        lines = error.splitlines()
        check(code == 1 and len(lines) == 1 and says in error and b"\x1b" not in shown,
              f"{label}: refused with status 1 and one line, no escape codes ({error.strip()!r})",
              f"status {code}, stderr {error!r}, terminal got {shown[:80]!r}")


def main():
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, XDG_CONFIG_HOME=config, COLORTERM="truecolor", TERM="xterm-256color")
        env.pop("TMUX", None)
        env.pop("NO_COLOR", None)
        print("== the colours of each kind of terminal")
        terminal_kinds(program, env)
        print("== a terminal that nobody reads")
        for name in ("SIGTERM", "SIGINT", "SIGHUP", "SIGUSR1"):
            stalled_terminal(program, env, name)
        print("== standard output goes away")
        output_goes_away(program, env)
        print("== key sequences split across reads")
        for chunk in (255, 300, 4096):
            split_escape_sequences(program, env, chunk)
        print("== the cell ceiling")
        huge_terminal(program, env)
    print("PASS: terminal on bare ptys" if failures == 0 else f"FAIL: terminal on bare ptys ({failures} failed)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
