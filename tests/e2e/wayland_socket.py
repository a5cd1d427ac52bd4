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
"""
import os
import socket
import struct
import sys


def connect(path):
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(path)
    return connection


def probe(path):
    try:
        connection = connect(path)
    except OSError:
        return 1
    connection.settimeout(2)
    # wl_display (object 1): get_registry (opcode 1) as object 2, sync (opcode 0) as 3;
    # each message is the object, then size << 16 | opcode, then the arguments.
    connection.sendall(struct.pack("<IIIIII", 1, 12 << 16 | 1, 2, 1, 12 << 16 | 0, 3))
    data = b""
    try:
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                return 1
            data += chunk
            while len(data) >= 8:
                sender, word = struct.unpack_from("<II", data)
                size = word >> 16
                if size < 8 or len(data) < size:
                    break
                if sender == 3:  # wl_callback.done: every global came before it
                    return 0
                data = data[size:]
    except OSError:
        return 1


def main(argv):
    if len(argv) == 3 and argv[1] == "--probe":
        return probe(argv[2])
    if len(argv) < 2:
        sys.exit("usage: wayland_socket.py PROGRAM [ARGS...] | --probe SOCKET_PATH")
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
