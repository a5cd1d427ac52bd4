#!/usr/bin/env python3
"""KWin's fake input (org_kde_kwin_fake_input) for the end-to-end tests: KWin offers no
wlr virtual pointer or virtual keyboard, and this global only to clients it trusts (or to
all under KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, as the tests start it). Speaks the wire
protocol itself, so it needs no generated glue. Reads the commands of wayland_pointer.c,
one a line, answering "ok" once KWin has handled each:
  move DX DY          relative motion in logical pixels
  moveto X Y W H      absolute motion to X,Y of the layout (W and H unused)
  click N             press and release button N (1 left, 2 middle, 3 right)
  key CODE            press and release the key of this evdev code
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_socket import Wire  # noqa: E402

# Requests of org_kde_kwin_fake_input, by opcode.
AUTHENTICATE, POINTER_MOTION, BUTTON = 0, 1, 2
POINTER_MOTION_ABSOLUTE, KEYBOARD_KEY = 9, 10
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT


def main():
    name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    path = name if name.startswith("/") else os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), name)
    try:
        wire = Wire(path)
        found = wire.globals()
    except OSError as error:
        print(f"wayland_fake_input: cannot connect to {path}: {error}", flush=True)
        return 1
    if "org_kde_kwin_fake_input" not in found:
        print("wayland_fake_input: the compositor offers no org_kde_kwin_fake_input", flush=True)
        return 1
    global_name, version = found["org_kde_kwin_fake_input"]
    if version < 4:
        print(f"wayland_fake_input: org_kde_kwin_fake_input {version} has no keys", flush=True)
        return 1
    fake = wire.bind(global_name, "org_kde_kwin_fake_input", 4)
    wire.send(fake, AUTHENTICATE, ("s", "brinewhistle tests"), ("s", "end-to-end tests"))
    wire.roundtrip()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[:1] == ["move"] and len(words) == 3:
                wire.send(fake, POINTER_MOTION, ("f", float(words[1])), ("f", float(words[2])))
            elif words[:1] == ["moveto"] and len(words) >= 3:
                wire.send(fake, POINTER_MOTION_ABSOLUTE, ("f", float(words[1])), ("f", float(words[2])))
            elif words[:1] == ["click"] and len(words) == 2 and int(words[1]) in BUTTONS:
                button = BUTTONS[int(words[1])]
                wire.send(fake, BUTTON, ("u", button), ("u", 1))
                wire.send(fake, BUTTON, ("u", button), ("u", 0))
            elif words[:1] == ["key"] and len(words) == 2:
                wire.send(fake, KEYBOARD_KEY, ("u", int(words[1])), ("u", 1))
                wire.send(fake, KEYBOARD_KEY, ("u", int(words[1])), ("u", 0))
            else:
                print("bad command", flush=True)
                continue
            wire.roundtrip()
        except (OSError, ValueError) as error:
            print(f"wayland_fake_input: {error}", flush=True)
            return 1
        print("ok", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
