#!/usr/bin/env python3
"""The Wayland connection of the end-to-end tests, made by hand.

  wayland_socket.py PROGRAM [ARGS...]
      Runs the program on a connection handed to it in WAYLAND_SOCKET, as a lock screen's
      plugin host does: connects to the compositor that XDG_RUNTIME_DIR and
      WAYLAND_DISPLAY name, then executes the program (same process id) with that
      connection's descriptor and without WAYLAND_DISPLAY, XDG_RUNTIME_DIR or DISPLAY, so
      nothing else can be reached.
  wayland_socket.py --probe SOCKET_PATH
      Succeeds once the compositor there answers a round trip (it serves clients).
  wayland_socket.py --globals SOCKET_PATH
      Prints the globals the compositor there offers, "interface version" a line.
  wayland_socket.py --outputs SOCKET_PATH
      Prints the outputs, "NAME X Y WIDTH HEIGHT MODE_WIDTH MODE_HEIGHT SCALE" a line:
      position and size in the compositor's logical space, the mode in pixels.
  wayland_socket.py --scale SOCKET_PATH OUTPUT FACTOR
      Sets the output's scale (a fraction: 1.5) through wlr-output-management, as
      wlr-randr does on wlroots compositors without an IPC of their own (labwc).
  wayland_socket.py --flood SOCKET_PATH COUNT
      Types the letter a COUNT times, then Return, through a virtual keyboard of its own
      (zwp_virtual_keyboard_v1), as fast as the compositor takes them: wtype waits for a
      round trip after every key, which makes a long text last minutes.
"""
import array
import os
import socket
import struct
import sys


def connect(path):
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(path)
    return connection


class Wire:
    """A bare Wayland client connection: requests written by hand, events handed to a
    callback per object. Enough for the tests' listings and fake input, nothing more."""

    def __init__(self, path):
        self.sock = connect(path)
        self.sock.settimeout(5)
        self.next_id = 2
        self.data = b""
        self.listeners = {}  # object id -> callable(opcode, payload)

    def new_id(self, listener=None):
        made = self.next_id
        self.next_id += 1
        if listener:
            self.listeners[made] = listener
        return made

    def send(self, obj, opcode, *args):
        """args: ("u"|"i", int), ("f", float: wl_fixed), ("s", str)."""
        body = b""
        for kind, value in args:
            if kind == "u":
                body += struct.pack("<I", value)
            elif kind == "i":
                body += struct.pack("<i", value)
            elif kind == "f":
                body += struct.pack("<i", int(round(value * 256)))
            elif kind == "s":
                text = value.encode() + b"\0"
                body += struct.pack("<I", len(text)) + text + b"\0" * (-len(text) % 4)
        self.sock.sendall(struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body)

    def send_fd(self, obj, opcode, fd, *args):
        """A request whose one descriptor argument goes beside the message (SCM_RIGHTS)."""
        body = b"".join(struct.pack("<I" if kind == "u" else "<i", value) for kind, value in args)
        header = struct.pack("<II", obj, (8 + len(body)) << 16 | opcode)
        self.sock.sendmsg([header + body], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))])

    def roundtrip(self):
        """Waits until the compositor has handled every request sent so far."""
        done = []
        callback = self.new_id(lambda opcode, payload: done.append(True))
        self.send(1, 0, ("u", callback))  # wl_display.sync
        while not done:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise OSError("the compositor closed the connection")
            self.data += chunk
            while len(self.data) >= 8:
                sender, word = struct.unpack_from("<II", self.data)
                size = word >> 16
                if size < 8 or len(self.data) < size:
                    break
                if sender == 1 and word & 0xFFFF == 0:  # wl_display.error
                    raise OSError("protocol error: " + read_string(self.data[8:size], 8)[0])
                listener = self.listeners.get(sender)
                if listener:
                    listener(word & 0xFFFF, self.data[8:size])
                self.data = self.data[size:]
        del self.listeners[callback]

    def globals(self):
        """Binds the registry (once) and lists the globals: {interface: (name, version)};
        the first of each interface, and every wl_output in self.output_globals."""
        found = {}
        self.output_globals = []

        def on_global(opcode, payload):
            if opcode != 0:
                return
            name = struct.unpack_from("<I", payload, 0)[0]
            interface, at = read_string(payload, 4)
            version = struct.unpack_from("<I", payload, at)[0]
            found.setdefault(interface, (name, version))
            if interface == "wl_output":
                self.output_globals.append((name, version))
        self.registry = self.new_id(on_global)
        self.send(1, 1, ("u", self.registry))  # wl_display.get_registry
        self.roundtrip()
        return found

    def bind(self, name, interface, version, listener=None):
        made = self.new_id(listener)
        self.send(self.registry, 0, ("u", name), ("s", interface), ("u", version), ("u", made))
        return made


def read_string(payload, at):
    length = struct.unpack_from("<I", payload, at)[0]
    text = payload[at + 4:at + 4 + max(0, length - 1)].decode(errors="replace")
    return text, at + 4 + ((length + 3) & ~3)


def registry(path):
    """The globals at path as (interface, version) pairs, or None when it does not serve."""
    try:
        wire = Wire(path)
        wire.sock.settimeout(2)
        found = []
        wire.listeners[2] = lambda opcode, payload: opcode == 0 and found.append(
            (read_string(payload, 4)[0], struct.unpack_from("<I", payload, read_string(payload, 4)[1])[0]))
        wire.next_id = 3
        wire.send(1, 1, ("u", 2))  # wl_display.get_registry
        wire.roundtrip()
        return found
    except OSError:
        return None


def probe(path):
    return 0 if registry(path) is not None else 1


def list_globals(path):
    found = registry(path)
    if found is None:
        return 1
    for interface, version in found:
        print(interface, version)
    return 0


def list_outputs(path):
    """One line an output: NAME X Y WIDTH HEIGHT (logical, from xdg-output where offered,
    else wl_output's geometry and mode over its scale) MODE_WIDTH MODE_HEIGHT SCALE."""
    try:
        wire = Wire(path)
        found = wire.globals()
        outputs = []
        for name, version in wire.output_globals:
            output = {"name": "", "x": 0, "y": 0, "w": 0, "h": 0, "mw": 0, "mh": 0, "scale": 1, "lw": 0, "lh": 0,
                      "lx": None, "ly": None}

            def on_output(opcode, payload, output=output):
                if opcode == 0:
                    output["x"], output["y"] = struct.unpack_from("<ii", payload, 0)
                elif opcode == 1 and struct.unpack_from("<I", payload, 0)[0] & 1:
                    output["mw"], output["mh"] = struct.unpack_from("<ii", payload, 4)
                elif opcode == 3:
                    output["scale"] = struct.unpack_from("<i", payload, 0)[0]
                elif opcode == 4:
                    output["name"] = read_string(payload, 0)[0]
            output["id"] = wire.bind(name, "wl_output", min(version, 4), on_output)
            outputs.append(output)
        if "zxdg_output_manager_v1" in found:
            name, version = found["zxdg_output_manager_v1"]
            manager = wire.bind(name, "zxdg_output_manager_v1", min(version, 3))
            for output in outputs:
                def on_xdg(opcode, payload, output=output):
                    if opcode == 0:
                        output["lx"], output["ly"] = struct.unpack_from("<ii", payload, 0)
                    elif opcode == 1:
                        output["lw"], output["lh"] = struct.unpack_from("<ii", payload, 0)
                    elif opcode == 3 and not output["name"]:
                        output["name"] = read_string(payload, 0)[0]
                wire.send(manager, 1, ("u", wire.new_id(on_xdg)), ("u", output["id"]))  # get_xdg_output
        wire.roundtrip()
        wire.roundtrip()
    except OSError as error:
        print(f"wayland_socket.py: {error}", file=sys.stderr)
        return 1
    for output in outputs:
        scale = max(1, output["scale"])
        x, y = (output["lx"], output["ly"]) if output["lx"] is not None else (output["x"], output["y"])
        w = output["lw"] or -(-output["mw"] // scale)
        h = output["lh"] or -(-output["mh"] // scale)
        print(output["name"] or "output-%d" % output["id"], x, y, w, h, output["mw"], output["mh"], output["scale"])
    return 0


# Two keys, evdev codes 30 (a) and 28 (Return), 8 more in xkb's numbering.
FLOOD_KEYMAP = """xkb_keymap {
xkb_keycodes "flood" { minimum = 8; maximum = 255; <AC01> = 38; <RTRN> = 36; };
xkb_types "flood" { include "complete" };
xkb_compatibility "flood" { include "complete" };
xkb_symbols "flood" { key <AC01> { [ a ] }; key <RTRN> { [ Return ] }; };
};
"""


def flood(path, count):
    try:
        wire = Wire(path)
        found = wire.globals()
        if "zwp_virtual_keyboard_manager_v1" not in found or "wl_seat" not in found:
            print("wayland_socket.py: no virtual keyboard here", file=sys.stderr)
            return 1
        seat = wire.bind(found["wl_seat"][0], "wl_seat", 1)
        manager = wire.bind(found["zwp_virtual_keyboard_manager_v1"][0], "zwp_virtual_keyboard_manager_v1", 1)
        keyboard = wire.new_id()
        wire.send(manager, 0, ("u", seat), ("u", keyboard))  # create_virtual_keyboard
        text = FLOOD_KEYMAP.encode() + b"\0"
        fd = os.memfd_create("flood-keymap")
        os.write(fd, text)
        wire.send_fd(keyboard, 0, fd, ("u", 1), ("u", len(text)))  # keymap(xkb_v1, fd, size)
        os.close(fd)
        wire.roundtrip()
        time = 0
        for done in range(count + 1):
            key = 30 if done < count else 28
            for state in (1, 0):
                time += 1
                wire.send(keyboard, 1, ("u", time), ("u", key), ("u", state))  # key
            # The compositor's buffers are not endless: a round trip now and then.
            if done % 256 == 255:
                wire.roundtrip()
        wire.send(keyboard, 3)  # destroy
        wire.roundtrip()
    except OSError as error:
        print(f"wayland_socket.py: {error}", file=sys.stderr)
        return 1
    return 0


def set_scale(path, output_name, factor):
    """Every head is in the configuration (the protocol wants all), only this one changed."""
    try:
        wire = Wire(path)
        found = wire.globals()
        if "zwlr_output_manager_v1" not in found:
            print("wayland_socket.py: no zwlr_output_manager_v1 offered", file=sys.stderr)
            return 1
        heads, serial = {}, []

        def on_manager(opcode, payload):
            if opcode == 0:  # head(new_id): an object of the compositor's making
                head = struct.unpack_from("<I", payload, 0)[0]
                heads[head] = None

                def on_head(opcode, payload, head=head):
                    if opcode == 0:  # name
                        heads[head] = read_string(payload, 0)[0]
                wire.listeners[head] = on_head
            elif opcode == 1:  # done(serial)
                serial.append(struct.unpack_from("<I", payload, 0)[0])
        name, version = found["zwlr_output_manager_v1"]
        manager = wire.bind(name, "zwlr_output_manager_v1", min(version, 2), on_manager)
        wire.roundtrip()
        wire.roundtrip()
        if output_name not in heads.values() or not serial:
            print(f"wayland_socket.py: no output {output_name}", file=sys.stderr)
            return 1
        outcome = []
        configuration = wire.new_id(lambda opcode, payload: outcome.append(opcode))
        wire.send(manager, 0, ("u", configuration), ("u", serial[-1]))  # create_configuration
        for head, head_name in heads.items():
            config_head = wire.new_id()
            wire.send(configuration, 0, ("u", config_head), ("u", head))  # enable_head
            if head_name == output_name:
                wire.send(config_head, 4, ("f", float(factor)))  # set_scale
        wire.send(configuration, 2)  # apply
        while not outcome:
            wire.roundtrip()
        wire.send(configuration, 4)  # destroy
        wire.roundtrip()
    except OSError as error:
        print(f"wayland_socket.py: {error}", file=sys.stderr)
        return 1
    # succeeded (0), failed (1) or cancelled (2)
    return 0 if outcome[0] == 0 else 1


def main(argv):
    if len(argv) == 3 and argv[1] == "--probe":
        return probe(argv[2])
    if len(argv) == 3 and argv[1] == "--globals":
        return list_globals(argv[2])
    if len(argv) == 3 and argv[1] == "--outputs":
        return list_outputs(argv[2])
    if len(argv) == 5 and argv[1] == "--scale":
        return set_scale(argv[2], argv[3], argv[4])
    if len(argv) == 4 and argv[1] == "--flood":
        return flood(argv[2], int(argv[3]))
    if len(argv) < 2:
        sys.exit("usage: wayland_socket.py PROGRAM [ARGS...] | --probe SOCKET_PATH | --globals SOCKET_PATH | "
                 "--outputs SOCKET_PATH | --scale SOCKET_PATH OUTPUT FACTOR | --flood SOCKET_PATH COUNT")
    name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    path = name if name.startswith("/") else os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), name)
    try:
        connection = connect(path)
    except OSError as error:
        sys.exit(f"wayland_socket.py: cannot connect to {path}: {error}")
    fd = connection.detach()
    os.set_inheritable(fd, True)
    environment = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY", "XDG_RUNTIME_DIR")}
    environment["WAYLAND_SOCKET"] = str(fd)
    os.execvpe(argv[1], argv[1:], environment)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
