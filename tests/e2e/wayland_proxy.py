#!/usr/bin/env python3
"""A Wayland proxy of the end-to-end tests: sits between one client and the compositor,
passes every message on (descriptors too), and on command does what a compositor may
legally do but a headless one will not do when asked: close a layer surface, state a
keymap larger than its file, report an absurd mode.

  wayland_proxy.py LISTEN_PATH [--keymap-extra BYTES] [--mode W H] [--layer-size W H]

Connects each client that comes to LISTEN_PATH to the compositor that XDG_RUNTIME_DIR
and WAYLAND_DISPLAY name. Prints "ready" once listening; then reads commands, one a line,
on stdin, answering each with "ok N" (N: the objects it acted on):
  close-layers     sends zwlr_layer_surface_v1.closed to every layer surface
  count INTERFACE  how many objects of that interface the client has now
Rewrites, from the start, when given:
  --keymap-extra BYTES  wl_keyboard.keymap states BYTES more than its size
  --mode W H            wl_output.mode reports W x H
  --layer-size W H      zwlr_layer_surface_v1.configure gives W x H
Messages are read with the protocols' XML (wayland.xml, wayland-protocols, the wlr
protocols), so object ids are followed to their interfaces.
"""
import argparse
import array
import glob
import os
import socket
import struct
import sys
import threading
import xml.etree.ElementTree as ElementTree

XML_FOLDERS = ["/usr/share/wayland", "/usr/share/wayland-protocols", "/usr/share/wlr-protocols",
               "/usr/local/share/wlr-protocols"]


def load_interfaces():
    """interface name -> (requests, events), each a list of (name, [(type, interface)], destructor)."""
    interfaces = {}
    files = []
    for folder in XML_FOLDERS:
        files += glob.glob(os.path.join(folder, "**", "*.xml"), recursive=True)
    for path in files:
        try:
            root = ElementTree.parse(path).getroot()
        except ElementTree.ParseError:
            continue
        for interface in root.iter("interface"):
            def messages(tag):
                return [(m.get("name"), [(a.get("type"), a.get("interface")) for a in m.iter("arg")],
                         m.get("type") == "destructor") for m in interface.iter(tag)]
            interfaces.setdefault(interface.get("name"), (messages("request"), messages("event")))
    return interfaces


INTERFACES = load_interfaces()


def padded(length):
    return (length + 3) & ~3


class Message:
    """One message, its arguments decoded for rewriting and encoded again."""

    def __init__(self, sender, opcode, body, signature, fds):
        self.sender, self.opcode, self.signature = sender, opcode, signature
        self.args, self.fds = [], []
        at = 0
        for kind, interface in signature:
            if kind == "fd":
                self.args.append(fds.pop(0))
                continue
            if kind in ("string", "array"):
                (length,) = struct.unpack_from("<I", body, at)
                self.args.append(bytes(body[at + 4:at + 4 + length]))
                at += 4 + padded(length)
            elif kind == "new_id" and interface is None:
                # wl_registry.bind: the interface's name and version come first.
                (length,) = struct.unpack_from("<I", body, at)
                name = bytes(body[at + 4:at + 4 + length])
                at += 4 + padded(length)
                version, new = struct.unpack_from("<II", body, at)
                at += 8
                self.args.append((name, version, new))
            else:
                self.args.append(struct.unpack_from("<i" if kind in ("int", "fixed") else "<I", body, at)[0])
                at += 4

    def encode(self):
        body = b""
        fds = []
        for (kind, interface), value in zip(self.signature, self.args):
            if kind == "fd":
                fds.append(value)
            elif kind in ("string", "array"):
                body += struct.pack("<I", len(value)) + value + b"\0" * (padded(len(value)) - len(value))
            elif kind == "new_id" and interface is None:
                name, version, new = value
                body += struct.pack("<I", len(name)) + name + b"\0" * (padded(len(name)) - len(name))
                body += struct.pack("<II", version, new)
            else:
                body += struct.pack("<i" if kind in ("int", "fixed") else "<I", value)
        return struct.pack("<II", self.sender, (8 + len(body)) << 16 | self.opcode) + body, fds


class Connection:
    """A client and its own connection to the compositor."""

    def __init__(self, client, compositor, options):
        self.client, self.compositor, self.options = client, compositor, options
        self.objects = {1: "wl_display"}
        self.lock = threading.Lock()
        self.send_lock = threading.Lock()

    def interface_of(self, name_bytes):
        return name_bytes.rstrip(b"\0").decode()

    def created(self, message, direction):
        for (kind, interface), value in zip(message.signature, message.args):
            if kind != "new_id":
                continue
            if interface is None:
                name, _, new = value
                self.objects[new] = self.interface_of(name)
            else:
                self.objects[value] = interface

    def rewrite(self, interface, name, message):
        o = self.options
        if interface == "wl_keyboard" and name == "keymap" and o.keymap_extra:
            message.args[2] += o.keymap_extra
        elif interface == "wl_output" and name == "mode" and o.mode:
            message.args[1], message.args[2] = o.mode
        elif interface == "zwlr_layer_surface_v1" and name == "configure" and o.layer_size:
            message.args[1], message.args[2] = o.layer_size

    def pump(self, source, target, direction):
        """Reads messages from source, passes them (rewritten) to target."""
        data = b""
        fds = []
        while True:
            try:
                chunk, ancillary, _, _ = socket.recv_fds(source, 65536, 64)
            except OSError:
                chunk = b""
            if not chunk:
                break
            fds += ancillary
            data += chunk
            while len(data) >= 8:
                sender, word = struct.unpack_from("<II", data)
                size, opcode = word >> 16, word & 0xFFFF
                if size < 8 or len(data) < size:
                    break
                body, data = data[8:size], data[size:]
                with self.lock:
                    interface = self.objects.get(sender)
                messages = INTERFACES.get(interface, ([], []))[0 if direction == "request" else 1]
                if opcode >= len(messages):
                    # Unknown to the XML here: passed on as it came, descriptors after it.
                    self.send(target, struct.pack("<II", sender, word) + body, [])
                    continue
                name, signature, destructor = messages[opcode]
                message = Message(sender, opcode, body, signature, fds)
                with self.lock:
                    self.created(message, direction)
                    if destructor or (interface == "wl_display" and name == "delete_id"):
                        # Gone: never acted on again, and its id may come back as another object.
                        self.objects.pop(message.args[0] if name == "delete_id" else sender, None)
                    if direction == "event":
                        self.rewrite(interface, name, message)
                payload, out_fds = message.encode()
                self.send(target, payload, out_fds)
                for fd in out_fds:
                    os.close(fd)
        for fd in fds:
            os.close(fd)
        for s in (self.client, self.compositor):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def send(self, target, payload, fds):
        # Events come from the compositor's pump and from commands: one message at a time.
        with self.send_lock:
            if fds:
                socket.send_fds(target, [payload], fds)
            else:
                target.sendall(payload)

    def inject_event(self, sender, interface, event, args):
        names = [name for name, _, _ in INTERFACES[interface][1]]
        opcode = names.index(event)
        message = Message.__new__(Message)
        message.sender, message.opcode = sender, opcode
        message.signature = INTERFACES[interface][1][opcode][1]
        message.args = list(args)
        payload, _ = message.encode()
        self.send(self.client, payload, [])

    def of_interface(self, interface):
        with self.lock:
            return [oid for oid, kind in self.objects.items() if kind == interface]


def serve(listener, target_path, options, connections):
    while True:
        client, _ = listener.accept()
        compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        compositor.connect(target_path)
        connection = Connection(client, compositor, options)
        connections.append(connection)
        threading.Thread(target=connection.pump, args=(client, compositor, "request"), daemon=True).start()
        threading.Thread(target=connection.pump, args=(compositor, client, "event"), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("listen")
    parser.add_argument("--keymap-extra", type=int, default=0)
    parser.add_argument("--mode", type=int, nargs=2)
    parser.add_argument("--layer-size", type=int, nargs=2)
    options = parser.parse_args()
    name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    target = name if name.startswith("/") else os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), name)
    if os.path.exists(options.listen):
        os.unlink(options.listen)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(options.listen)
    listener.listen(4)
    connections = []
    threading.Thread(target=serve, args=(listener, target, options, connections), daemon=True).start()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        acted = 0
        if words == ["close-layers"]:
            for connection in connections:
                for oid in connection.of_interface("zwlr_layer_surface_v1"):
                    connection.inject_event(oid, "zwlr_layer_surface_v1", "closed", [])
                    acted += 1
        elif len(words) == 2 and words[0] == "count":
            acted = sum(len(c.of_interface(words[1])) for c in connections)
        print(f"ok {acted}", flush=True)


if __name__ == "__main__":
    main()
