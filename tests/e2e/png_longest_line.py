#!/usr/bin/env python3
"""The longest unbroken horizontal line in a PNG picture of the aquarium, in pixels.

A pixel counts as drawn when its brightest channel is at least THRESHOLD (default 96),
so the faint anti-aliased edges between two glyphs do not join them. Prints the length,
and the row and first column where that line lies.

Usage: png_longest_line.py PICTURE.png [THRESHOLD]
Reads 8-bit RGB or RGBA pictures without interlacing, as --png writes them.
"""
import struct
import sys
import zlib


def rows_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG picture")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    step = 3 if colour == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        yield width, step, line


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-2])
    threshold = int(sys.argv[2]) if len(sys.argv) == 3 else 96
    best = (0, 0, 0)
    for y, (width, step, line) in enumerate(rows_of(sys.argv[1])):
        run = 0
        for x in range(width):
            i = x * step
            if max(line[i], line[i + 1], line[i + 2]) >= threshold:
                run += 1
                if run > best[0]:
                    best = (run, y, x - run + 1)
            else:
                run = 0
    print(f"longest line: {best[0]} px (row {best[1]}, from column {best[2]})")


if __name__ == "__main__":
    main()
