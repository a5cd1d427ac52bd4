#!/usr/bin/env python3
"""GNOME's compositor's input for the end-to-end tests: mutter offers no virtual pointer
or keyboard protocol, but a remote desktop session on its D-Bus session bus
(org.gnome.Mutter.RemoteDesktop) takes pointer and key events. The session lives as long
as the connection that made it, so this stays connected and reads the commands of
wayland_pointer.c, one a line, answering "ok" once mutter has taken each:
  move DX DY          relative motion in logical pixels
  moveto X Y W H      to X,Y of the layout: to its top left corner first (the pointer
                      stops at the edges), then by X,Y (W and H unused)
  click N             press and release button N (1 left, 2 middle, 3 right)
  key CODE            press and release the key of this evdev code
Usage: wayland_mutter_input.py BUS_ADDRESS (as DBUS_SESSION_BUS_ADDRESS reads; run it as
the bus's own user). Speaks D-Bus itself, so it needs no D-Bus library.
"""
import os
import socket
import struct
import sys

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
SERVICE = "org.gnome.Mutter.RemoteDesktop"


class Bus:
    """A D-Bus connection that makes method calls and reads their replies: basic
    arguments in, an object path or nothing out."""

    def __init__(self, address):
        kind, _, rest = address.partition(":")
        fields = dict(part.split("=", 1) for part in rest.split(",") if "=" in part)
        if kind != "unix" or not ({"path", "abstract"} & fields.keys()):
            raise OSError(f"cannot use the bus address {address}")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(fields["path"] if "path" in fields else "\0" + fields["abstract"])
        uid = str(os.getuid()).encode().hex()
        self.sock.sendall(b"\0AUTH EXTERNAL " + uid.encode() + b"\r\n")
        if not self._line().startswith(b"OK "):
            raise OSError("the bus refused us")
        self.sock.sendall(b"BEGIN\r\n")
        self.serial = 0
        self.data = b""
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello")

    def _line(self):
        line = b""
        while not line.endswith(b"\r\n"):
            chunk = self.sock.recv(1)
            if not chunk:
                raise OSError("the bus closed the connection")
            line += chunk
        return line

    @staticmethod
    def _pad(buffer, alignment):
        return buffer + b"\0" * (-len(buffer) % alignment)

    @classmethod
    def _marshal(cls, buffer, kind, value):
        if kind in "ub":
            return cls._pad(buffer, 4) + struct.pack("<I", int(value))
        if kind == "i":
            return cls._pad(buffer, 4) + struct.pack("<i", value)
        if kind == "d":
            return cls._pad(buffer, 8) + struct.pack("<d", value)
        if kind in "so":
            text = value.encode()
            return cls._pad(buffer, 4) + struct.pack("<I", len(text)) + text + b"\0"
        if kind == "g":
            text = value.encode()
            return buffer + bytes([len(text)]) + text + b"\0"
        raise ValueError(f"no marshalling for {kind}")

    def call(self, destination, path, interface, member, signature="", *args):
        self.serial += 1
        fields = [(1, "o", path), (2, "s", interface), (3, "s", member), (6, "s", destination)]
        if signature:
            fields.append((8, "g", signature))
        body = b""
        for kind, value in zip(signature, args):
            body = self._marshal(body, kind, value)
        # The header: endianness, a method call, no flags, version 1, body length, serial,
        # then its fields, each a (code, variant) struct on an 8-byte boundary.
        header = struct.pack("<4sII", b"l\1\0\1", len(body), self.serial) + b"\0\0\0\0"
        array = b""
        for code, kind, value in fields:
            array = self._pad(array, 8)
            array = self._marshal(array + bytes([code]), "g", kind)
            array = self._marshal(array, kind, value)
        header = header[:12] + struct.pack("<I", len(array)) + array
        self.sock.sendall(self._pad(header, 8) + body)
        return self._reply(self.serial)

    def _reply(self, serial):
        while True:
            while len(self.data) < 16:
                self._more()
            body_length, _, fields_length = struct.unpack_from("<III", self.data, 4)
            start = 16 + fields_length + (-(16 + fields_length) % 8)
            while len(self.data) < start + body_length:
                self._more()
            kind = self.data[1]
            fields = self._fields(self.data[16:16 + fields_length])
            body = self.data[start:start + body_length]
            self.data = self.data[start + body_length:]
            if kind in (2, 3) and fields.get(5) == serial:
                if kind == 3:
                    text = body[4:4 + struct.unpack_from("<I", body)[0]].decode() if body else ""
                    raise OSError(f"{fields.get(4)}: {text}")
                if fields.get(8) == "o":
                    return body[4:4 + struct.unpack_from("<I", body)[0]].decode()
                return None

    def _more(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise OSError("the bus closed the connection")
        self.data += chunk

    @staticmethod
    def _fields(array):
        """The header fields we read: error name (4), reply serial (5), signature (8)."""
        found, at = {}, 0
        while at < len(array):
            at += -at % 8
            code = array[at]
            length = array[at + 1]
            kind = array[at + 2:at + 2 + length].decode()
            at += 3 + length
            if kind in "so":
                at += -at % 4
                size = struct.unpack_from("<I", array, at)[0]
                found[code] = array[at + 4:at + 4 + size].decode()
                at += 5 + size
            elif kind == "g":
                size = array[at]
                found[code] = array[at + 1:at + 1 + size].decode()
                at += 2 + size
            elif kind == "u":
                at += -at % 4
                found[code] = struct.unpack_from("<I", array, at)[0]
                at += 4
            else:
                break
        return found


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: wayland_mutter_input.py BUS_ADDRESS")
    try:
        bus = Bus(argv[1])
        session = bus.call(SERVICE, "/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession")
        interface = SERVICE + ".Session"
        bus.call(SERVICE, session, interface, "Start")
        # The seat gets its keyboard and pointer with their first events: a Shift and a
        # move of nothing now, so a client started next has both from its start.
        for pressed in (True, False):
            bus.call(SERVICE, session, interface, "NotifyKeyboardKeycode", "ub", 42, pressed)
        bus.call(SERVICE, session, interface, "NotifyPointerMotionRelative", "dd", 0.0, 0.0)
    except (OSError, ValueError) as error:
        print(f"wayland_mutter_input: {error}", flush=True)
        return 1

    def notify(member, signature, *args):
        bus.call(SERVICE, session, interface, member, signature, *args)

    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[:1] == ["move"] and len(words) == 3:
                notify("NotifyPointerMotionRelative", "dd", float(words[1]), float(words[2]))
            elif words[:1] == ["moveto"] and len(words) >= 3:
                notify("NotifyPointerMotionRelative", "dd", -100000.0, -100000.0)
                notify("NotifyPointerMotionRelative", "dd", float(words[1]), float(words[2]))
            elif words[:1] == ["click"] and len(words) == 2 and int(words[1]) in BUTTONS:
                notify("NotifyPointerButton", "ib", BUTTONS[int(words[1])], True)
                notify("NotifyPointerButton", "ib", BUTTONS[int(words[1])], False)
            elif words[:1] == ["key"] and len(words) == 2:
                notify("NotifyKeyboardKeycode", "ub", int(words[1]), True)
                notify("NotifyKeyboardKeycode", "ub", int(words[1]), False)
            else:
                print("bad command", flush=True)
                continue
        except (OSError, ValueError) as error:
            print(f"wayland_mutter_input: {error}", flush=True)
            return 1
        print("ok", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
