#!/usr/bin/env python3
"""Reads the protocol trace (WAYLAND_DEBUG=1 on stderr) of the program, in wayland 1.21's
form ("[time]  -> wl_surface@3.commit()") or 1.23's ("[time] {Default Queue}  ->
wl_surface#3.commit()"), for compositors that offer no screenshots.

  surfaces FILE
      One line per surface that got a role, in the order made:
        ROLE OUTPUT CONFIGURE ACKED BUFFER DESTINATION FRAMES SCALE120 BUFFERS SIZES
      ROLE layer or toplevel; OUTPUT the name of the output it was made for ("-" for
      none); CONFIGURE the last size the compositor gave (WxH); ACKED yes when every
      configure was acknowledged; BUFFER the size of the last buffer attached ("-");
      DESTINATION the viewport's last destination ("-" for none or -1x-1); FRAMES the
      frame callbacks done; SCALE120 the last preferred fractional scale ("-");
      BUFFERS how many buffers were attached to it in all, SIZES of how many sizes.
  cursor FILE
      What was done with the pointer's picture, one line each: "hidden" for a null
      wl_pointer.set_cursor, "shape N" for wp_cursor_shape_device_v1.set_shape, "picture"
      for a set_cursor with a surface.
"""
import re
import sys

PREFIX = re.compile(r"^\[ *([0-9]+:)*[0-9]+\.[0-9]+\] +(\{[^}]*\} +)?")
MESSAGE = re.compile(r"^(-> )?([A-Za-z_][A-Za-z_0-9]*)@([0-9]+)\.([A-Za-z_0-9]+)\((.*)\)$")
OBJECT = re.compile(r"([A-Za-z_][A-Za-z_0-9]*)@([0-9]+)")


def messages(path):
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            match = PREFIX.match(line)
            if not match:
                continue
            line = re.sub(r"([A-Za-z_][A-Za-z_0-9]*)#([0-9]+)", r"\1@\2", line[match.end():])
            message = MESSAGE.match(line)
            if message:
                request, interface, number, name, args = message.groups()
                yield bool(request), f"{interface}@{number}", name, split_args(args)


def split_args(text):
    args, depth, current, quoted = [], 0, "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted and depth == 0:
            args.append(current.strip())
            current = ""
            continue
        current += ch
    if current.strip():
        args.append(current.strip())
    return args


def new_object(arg):
    match = OBJECT.search(arg) if arg.startswith("new id") else None
    return f"{match.group(1)}@{match.group(2)}" if match else None


class Surface:
    def __init__(self):
        self.role = None
        self.output = None
        self.configure = None
        self.pending = None  # xdg_toplevel's size, until its xdg_surface.configure
        self.serials = set()
        self.acked = set()
        self.buffer = None
        self.destination = None
        self.frames = 0
        self.scale120 = None
        self.attached = set()  # (buffer object, its making), as ids are used again
        self.sizes = set()


def read(path):
    surfaces = {}       # wl_surface@N -> Surface (the latest object of that id)
    order = []
    owner = {}          # role, viewport, fractional or callback object -> wl_surface@N
    buffers = {}        # wl_buffer@N -> ("WxH", the how-manieth buffer made)
    output_names = {}   # wl_output@N -> name
    xdg_outputs = {}    # zxdg_output_v1@N -> wl_output@M
    cursor = []
    made_buffers = 0
    for request, obj, name, args in messages(path):
        made = new_object(args[0]) if args else None
        if request and name == "create_surface" and made:
            surfaces[made] = Surface()
        elif request and name == "get_layer_surface" and made and len(args) >= 3:
            surface = surfaces.get(args[1])
            if surface:
                surface.role, surface.output = "layer", args[2]
                owner[made] = args[1]
                order.append(surface)
        elif request and name == "get_xdg_surface" and made and len(args) >= 2:
            owner[made] = args[1]
        elif request and name == "get_toplevel" and made and obj in owner:
            owner[made] = owner[obj]
            surface = surfaces.get(owner[obj])
            if surface:
                surface.role = "toplevel"
                order.append(surface)
        elif request and name == "set_fullscreen" and obj in owner:
            surfaces[owner[obj]].output = args[0] if args else None
        elif request and name in ("get_viewport", "get_fractional_scale") and made and len(args) >= 2:
            owner[made] = args[1]
        elif request and name == "frame" and obj in surfaces and made:
            owner[made] = obj
        elif request and name == "create_buffer" and made and len(args) >= 4:
            made_buffers += 1
            buffers[made] = (f"{args[2]}x{args[3]}", made_buffers)
        elif request and name == "attach" and obj in surfaces and args:
            buffer = buffers.get(args[0])
            surface = surfaces[obj]
            surface.buffer = buffer[0] if buffer else None
            if buffer:
                surface.attached.add((args[0], buffer[1]))
                surface.sizes.add(buffer[0])
        elif request and name == "set_destination" and obj in owner:
            surfaces[owner[obj]].destination = None if args[0] == "-1" else f"{args[0]}x{args[1]}"
        elif request and name == "ack_configure" and obj in owner:
            surfaces[owner[obj]].acked.add(args[0])
        elif request and name == "get_xdg_output" and made and len(args) >= 2:
            xdg_outputs[made] = args[1]
        elif request and name == "set_cursor":
            cursor.append("hidden" if len(args) >= 2 and args[1] == "nil" else "picture")
        elif request and name == "set_shape" and len(args) >= 2:
            cursor.append(f"shape {args[1]}")
        elif not request and name == "configure" and obj in owner and owner[obj] in surfaces:
            surface = surfaces[owner[obj]]
            if obj.startswith("zwlr_layer_surface_v1@") and len(args) >= 3:
                surface.configure = f"{args[1]}x{args[2]}"
                surface.serials.add(args[0])
            elif obj.startswith("xdg_toplevel@") and len(args) >= 2:
                surface.pending = f"{args[0]}x{args[1]}"
            elif obj.startswith("xdg_surface@") and args:
                surface.configure = surface.pending or surface.configure
                surface.serials.add(args[0])
        elif not request and name == "done" and obj in owner and obj.startswith("wl_callback@"):
            surface = surfaces.get(owner.pop(obj))
            if surface:
                surface.frames += 1
        elif not request and name == "preferred_scale" and obj in owner and args:
            surfaces[owner[obj]].scale120 = args[0]
        elif not request and name == "name" and args:
            target = obj if obj.startswith("wl_output@") else xdg_outputs.get(obj)
            if target:
                output_names.setdefault(target, args[0].strip('"'))
    return order, output_names, cursor


def main(argv):
    if len(argv) != 3 or argv[1] not in ("surfaces", "cursor"):
        sys.exit("usage: wayland_trace.py surfaces|cursor FILE")
    order, output_names, cursor = read(argv[2])
    if argv[1] == "cursor":
        for line in cursor:
            print(line)
        return
    for s in order:
        output = output_names.get(s.output, s.output) if s.output and s.output != "nil" else "-"
        print(s.role, output, s.configure or "-", "yes" if s.serials and s.serials <= s.acked else "no",
              s.buffer or "-", s.destination or "-", s.frames, s.scale120 or "-", len(s.attached), len(s.sizes))


if __name__ == "__main__":
    main(sys.argv)
