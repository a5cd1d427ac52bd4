#!/usr/bin/env python3
"""Writes the program icon and the two cursors of the Windows saver from the text
pictures below, so the binary resource files can be regenerated and reviewed as text.

    python3 tools/make_icons.py            # rewrite resources/*.ico, *.cur
    python3 tools/make_icons.py --check    # exit 1 if the committed files are stale
"""
import os
import struct
import sys

# Icon pictures, one character per pixel; every size is opaque.
ICON_COLOURS = {
    '.': (0x0A, 0x2A, 0x4A),  # deep water
    '~': (0x18, 0xB4, 0xB4),  # wave crests
    'b': (0xA0, 0xE0, 0xF0),  # bubbles
    'o': (0xF0, 0x80, 0x20),  # fish body
    'y': (0xF0, 0xD0, 0x40),  # fish stripe
    'w': (0xFF, 0xFF, 0xFF),  # eye
    'k': (0x00, 0x00, 0x00),  # pupil
    'g': (0x30, 0xA0, 0x40),  # seaweed
    's': (0xC0, 0xA0, 0x60),  # sand
}

ICON_16 = [
    "................",
    ".~~~..~~~..~~~..",
    "~...~~...~~...~.",
    "...........b....",
    "..........b.....",
    "........oooo....",
    ".o....oooooooo..",
    ".oo..oooooowkoo.",
    ".ooooooyyyoooooo",
    ".oo..oooooooooo.",
    ".o....oooooooo..",
    "........oooo....",
    ".g............g.",
    ".gg..........gg.",
    "ssssssssssssssss",
    "ssssssssssssssss",
]

ICON_32 = [
    "................................",
    "..~~~~....~~~~....~~~~....~~~~..",
    ".~....~~~~....~~~~....~~~~....~.",
    "................................",
    "........................b.......",
    ".......................b.b......",
    "........................b.......",
    "....................b...........",
    "...................b.b..........",
    "....................b...........",
    ".................oooo...........",
    "..............oooooooo..........",
    "...o.........oooooooooo.........",
    "...oo.......oooooowkoooo........",
    "...ooo.....ooooooookkoooo.......",
    "...oooo...ooooyyyyoooooooo......",
    "...ooooooooooyyyyyyyooooooo.....",
    "...oooo...ooooyyyyoooooooo......",
    "...ooo.....oooooooooooooo.......",
    "...oo.......oooooooooooo........",
    "...o.........oooooooooo.........",
    "..............oooooooo..........",
    ".................oooo...........",
    "..g.............................",
    "..gg.........................g..",
    "...g........................gg..",
    "..gg........................g...",
    "..g.........................gg..",
    ".gg..........................g..",
    "sssssssssssssssssssssssssssssss.",
    "ssssssssssssssssssssssssssssssss",
    "ssssssssssssssssssssssssssssssss",
]

# (size, picture, scale): the larger sizes are whole-pixel enlargements, which keeps
# the blocky look of a text-art aquarium.
ICON_SIZES = [(16, ICON_16, 1), (32, ICON_32, 1), (48, ICON_16, 3),
              (64, ICON_32, 2), (128, ICON_32, 4), (256, ICON_32, 8)]

# Cursor pictures: 'X' black, '.' white, ' ' transparent (screen shows through).
HOOK = [
    "              XXXXX             ",
    "             XX...XX            ",
    "             X.XXX.X            ",
    "             X.X X.X            ",
    "             X.XXX.X            ",
    "             XX...XX            ",
    "              XX.XX             ",
    "               X.X              ",
    "               X.X              ",
    "               X.X              ",
    "               X.X              ",
    "               X.X              ",
    "               X.X              ",
    "               X.X              ",
    "     XXX       X.X              ",
    "     X.X       X.X              ",
    "     X.XX      X.X              ",
    "     X..XX     X.X              ",
    "     X.X.X     X.X              ",
    "     X.X.X     X.X              ",
    "     X.XXX     X.X              ",
    "     X.X       X.X              ",
    "     X.X       X.X              ",
    "     X.X       X.X              ",
    "     X.XX     XX.X              ",
    "     X..X     X..X              ",
    "     XX.XXX XXX.XX              ",
    "      XX..XXX..XX               ",
    "       XX.....XX                ",
    "        XXXXXXX                 ",
    "                                ",
    "                                ",
]
TRANSPARENT = [" " * 32] * 32
HOT_SPOT = (16, 9)  # column, row from the top


def check_picture(picture, size, alphabet):
    if len(picture) != size or any(len(row) != size for row in picture):
        sys.exit("make_icons: a picture is not %d x %d" % (size, size))
    unknown = set("".join(picture)) - set(alphabet)
    if unknown:
        sys.exit("make_icons: unknown picture characters %r" % sorted(unknown))


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def mask_row(bits):
    """Packs 0/1 values into a 1-bit-per-pixel row, most significant bit first."""
    out = bytearray((len(bits) + 7) // 8)
    for i, bit in enumerate(bits):
        if bit:
            out[i // 8] |= 0x80 >> (i % 8)
    return padded(bytes(out))


def bitmap_header(size, bit_count, image_bytes, colours_used):
    # Height counts the colour image and the AND mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, image_bytes, 0, 0,
                       colours_used, 0)


def icon_image(size, picture, scale):
    check_picture(picture, size // scale, ICON_COLOURS)
    colour_rows, and_rows = [], []
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        source = picture[y // scale]
        row = b"".join(bytes(reversed(ICON_COLOURS[source[x // scale]])) for x in range(size))
        colour_rows.append(padded(row))
        and_rows.append(mask_row([0] * size))
    body = b"".join(colour_rows) + b"".join(and_rows)
    return bitmap_header(size, 24, len(body), 0) + body


def cursor_image(picture):
    check_picture(picture, 32, "X. ")
    xor_rows, and_rows = [], []
    for y in reversed(range(32)):
        xor_rows.append(mask_row([1 if c == "." else 0 for c in picture[y]]))
        and_rows.append(mask_row([1 if c == " " else 0 for c in picture[y]]))
    body = b"".join(xor_rows) + b"".join(and_rows)
    palette = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)  # index 0 black, 1 white
    return bitmap_header(32, 1, len(body), 2) + palette + body


def directory(kind, entries):
    """entries: (width, colour count, field1, field2, image bytes); the two fields are
    planes and bit count for an icon, the hot spot for a cursor."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    images = b""
    for width, colours, field1, field2, image in entries:
        out += struct.pack("<BBBBHHII", width % 256, width % 256, colours, 0, field1, field2,
                           len(image), offset)
        offset += len(image)
        images += image
    return out + images


def build():
    icon = directory(1, [(size, 0, 1, 24, icon_image(size, picture, scale))
                         for size, picture, scale in ICON_SIZES])
    hook = directory(2, [(32, 2, HOT_SPOT[0], HOT_SPOT[1], cursor_image(HOOK))])
    hidden = directory(2, [(32, 2, HOT_SPOT[0], HOT_SPOT[1], cursor_image(TRANSPARENT))])
    return {"brinewhistle.ico": icon, "hook.cur": hook, "transparent.cur": hidden}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = os.path.join(here, "..", "resources")
    check = "--check" in sys.argv[1:]
    stale = []
    for name, data in build().items():
        path = os.path.join(resources, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        sys.exit("make_icons: out of date, run tools/make_icons.py: " + ", ".join(stale))


if __name__ == "__main__":
    main()
