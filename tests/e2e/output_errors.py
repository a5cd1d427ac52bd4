#!/usr/bin/env python3
"""What the program says when its output cannot be written or its command line carries
hostile bytes: write errors on standard output, PNG destinations that are not plain
files, and option errors echoed safely.

Usage: output_errors.py /path/to/brinewhistle
Prints one line per check and exits non-zero on a failure.
"""
import os
import stat
import subprocess
import sys
import tempfile
import threading
import time

failures = 0


def check(ok, label, detail=""):
    global failures
    print(f"  {'ok  ' if ok else 'FAIL'}  {label}")
    if not ok:
        failures += 1
        if detail:
            print(f"        | {detail}")


def run(program, args, env, **kwargs):
    return subprocess.run([program, *args], env=env, capture_output=kwargs.pop("capture", True), timeout=60, **kwargs)


def write_errors(program, env):
    runs = (["--print"], ["--gallery"], ["--help"], ["--version"])
    for args in runs:
        with open("/dev/full", "wb") as full:
            result = subprocess.run([program, *args], env=env, stdout=full, stderr=subprocess.PIPE, timeout=60)
        said = result.stderr.decode(errors="replace")
        check(result.returncode == 1 and said == "brinewhistle: write error: No space left on device\n",
              f"{' '.join(args)} > /dev/full: status {result.returncode}, {said.strip()!r}")
    for args in runs:
        # Standard output closed, as `>&-` leaves it.
        result = subprocess.run(["sh", "-c", 'exec "$0" "$@" >&-', program, *args], env=env,
                                stderr=subprocess.PIPE, timeout=60)
        said = result.stderr.decode(errors="replace")
        check(result.returncode == 1 and said == "brinewhistle: write error: Bad file descriptor\n",
              f"{' '.join(args)} >&-: status {result.returncode}, {said.strip()!r}")
    # A reader that stops early, as `| head -1` does: quiet, as usual.
    for args in (["--print", "--size", "2000x2000"], ["--gallery"]):
        process = subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        process.stdout.readline()
        process.stdout.close()
        said = process.stderr.read().decode(errors="replace")
        code = process.wait(timeout=60)
        check(code == 0 and said == "", f"{' '.join(args)} | head -1: status {code}, quiet", repr(said))


def png_destinations(program, env, folder):
    # Written through the temporary file: the folder holds the picture and nothing else.
    picture = os.path.join(folder, "aquarium.png")
    result = run(program, ["--png", picture, "--geometry", "320x200"], env)
    check(result.returncode == 0 and sorted(os.listdir(folder)) == ["aquarium.png"],
          f"--png into a new file: status {result.returncode}, the folder holds {sorted(os.listdir(folder))}")

    # A path that cannot be written fails before anything is rendered.
    start = time.monotonic()
    result = run(program, ["--png", os.path.join(folder, "missing", "x.png"), "--ticks", "100000"], env)
    took = time.monotonic() - start
    said = result.stderr.decode(errors="replace")
    check(result.returncode == 2 and said.endswith("/missing/x.png': No such file or directory\n"),
          f"--png into a missing folder with --ticks 100000: status {result.returncode} after {took:.2f} s, {said.strip()!r}")

    # A FIFO whose reader goes away: no error, as for a pipe closed early, and the FIFO
    # stays. The reader reads nothing and the picture (an 8K one, over 100 KB) cannot fit in
    # the pipe's 64 KiB, so the program cannot finish before the reader has gone, however
    # the two are scheduled.
    fifo = os.path.join(folder, "pipe")
    os.mkfifo(fifo)
    process = subprocess.Popen([program, "--png", fifo, "--geometry", "7680x4320"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with open(fifo, "rb"):
        pass
    said = process.stderr.read().decode(errors="replace")
    code = process.wait(timeout=60)
    check(code == 0 and said == "" and stat.S_ISFIFO(os.stat(fifo).st_mode),
          f"--png into a FIFO whose reader left: status {code}, {said.strip()!r}, the FIFO stays")

    # /dev/full is written, never removed.
    result = run(program, ["--png", "/dev/full", "--geometry", "320x200"], env)
    said = result.stderr.decode(errors="replace")
    check(result.returncode == 2 and said == "brinewhistle: cannot write '/dev/full': No space left on device\n"
          and stat.S_ISCHR(os.stat("/dev/full").st_mode),
          f"--png /dev/full: status {result.returncode}, {said.strip()!r}, the device stays")

    # "-" is standard output.
    result = run(program, ["--png", "-", "--geometry", "320x200"], env)
    check(result.returncode == 0 and result.stdout.startswith(b"\x89PNG\r\n\x1a\n"),
          f"--png - writes the picture to standard output ({len(result.stdout)} bytes)")


def option_errors(program, env):
    cases = (
        (["--window", "--geometry", "\x1b[31mRED"], "'\\x1b[31mRED'"),
        (["--fish", "7" * 65000], "... (65000 bytes)'"),
        (["--png", "a.png", "--geometry", "16384x16384"], "at most 33177600 pixels"),
    )
    for args, mentions in cases:
        result = run(program, args, env)
        said = result.stderr
        printable = all(0x20 <= b < 0x7F for b in said.rstrip(b"\n"))
        check(result.returncode == 2 and said.count(b"\n") == 1 and printable and len(said) < 300
              and mentions.encode() in said,
              f"{args[-1][:12]!r}...: status {result.returncode}, one printable line of {len(said)} bytes",
              repr(said[:200]))


def main():
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        print("== write errors on standard output")
        write_errors(program, env)
        print("== PNG destinations")
        png_destinations(program, env, folder)
        print("== option errors")
        option_errors(program, env)
    print("PASS: output errors" if failures == 0 else f"FAIL: output errors ({failures} failed)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
