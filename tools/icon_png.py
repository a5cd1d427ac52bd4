#!/usr/bin/env python3
"""Writes one image of the program's icon (resources/brinewhistle.ico) as a PNG file,
for the desktop entry: the same art as the Windows icon, with no image tools needed.

    python3 icon_png.py ICO SIZE OUT.png
"""
import struct
import sys
import zlib


def ico_image(data, size):
    """The 24-bit rows of the SIZE x SIZE image in the icon, top row first, as RGB bytes."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise SystemExit("not an icon file")
    for i in range(count):
        width, height, _, _, _, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if (width or 256) != size or (height or 256) != size:
            continue
        header_size, w, h2, _, bit_count = struct.unpack_from("<IiiHH", data, offset)
        if bit_count != 24 or w != size or h2 != 2 * size:
            raise SystemExit(f"the {size}-pixel image is not a plain 24-bit bitmap")
        stride = (size * 3 + 3) & ~3
        pixels = offset + header_size
        rows = []
        for y in range(size - 1, -1, -1):  # bitmaps are stored bottom row first
            row = data[pixels + y * stride: pixels + y * stride + size * 3]
            rows.append(bytes(b for px in range(size) for b in reversed(row[3 * px: 3 * px + 3])))
        return rows
    raise SystemExit(f"no {size}-pixel image in the icon")


def png(rows, size):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    ico, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(ico, "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        f.write(png(ico_image(data, size), size))


if __name__ == "__main__":
    main()
