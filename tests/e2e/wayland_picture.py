#!/usr/bin/env python3
"""Measures the screenshots of the Wayland end-to-end tests (binary PPM, as grim -t ppm
writes them) without any imaging library.

  count FILE HEX [X Y W H]   pixels within 40 per channel of colour HEX (in the region)
  exact FILE HEX             pixels of exactly colour HEX
  eighths FILE HEX           such pixels in each eighth of the width, in the top 40%
                             of the picture, where the water lines run
  pitch FILE HEX             rows from the second water line's top to the third's
  pairs FILE                 of the lit pixels in the top 40%, the share (per mille)
                             whose right neighbour in the same 2x2 block differs
  sharpness FILE HEX         of the pixels of colour HEX's hue in the top 40% (the
                             glyphs' edges fade it into the black), the share (per mille)
                             of exactly HEX: a picture blown up by a fraction smears the
                             strokes, so fewer keep their full colour
  repeats FILE               of the lit columns in the top 40%, the share (per mille)
                             equal to the column on their left: a picture blown up by
                             a fraction without smearing repeats every few columns
"""
import re
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # Header: P6, width, height, maxval, each separated by white space; no comments
    # from grim.
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not fields:
        sys.exit(f"{path}: not a binary PPM")
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


def colour_pattern(hex_colour, tolerance=40):
    def band(value):
        low, high = max(0, value - tolerance), min(255, value + tolerance)
        return b"[" + re.escape(bytes([low])) + b"-" + re.escape(bytes([high])) + b"]"
    value = int(hex_colour, 16)
    return re.compile(band(value >> 16) + band((value >> 8) & 255) + band(value & 255))


def count_in_row(pixels, pattern, width, y, x0, x1):
    row = pixels[(y * width + x0) * 3:(y * width + x1) * 3]
    # A match that starts between two pixels cannot hide one that starts on a pixel for
    # the colours we look for, so counting the aligned ones is exact.
    return sum(1 for m in pattern.finditer(row) if m.start() % 3 == 0)


def main(argv):
    command, path = argv[1], argv[2]
    width, height, pixels = read_ppm(path)
    top = height * 2 // 5
    if command == "count":
        pattern = colour_pattern(argv[3])
        x, y, w, h = (int(v) for v in argv[4:8]) if len(argv) >= 8 else (0, 0, width, height)
        print(sum(count_in_row(pixels, pattern, width, row, x, min(width, x + w)) for row in range(y, min(height, y + h))))
    elif command == "exact":
        pattern = colour_pattern(argv[3], tolerance=0)
        print(sum(count_in_row(pixels, pattern, width, row, 0, width) for row in range(height)))
    elif command == "eighths":
        pattern = colour_pattern(argv[3])
        counts = []
        for i in range(8):
            x0, x1 = width * i // 8, width * (i + 1) // 8
            counts.append(sum(count_in_row(pixels, pattern, width, row, x0, x1) for row in range(top)))
        print(" ".join(map(str, counts)))
    elif command == "pitch":
        pattern = colour_pattern(argv[3])
        starts, inside = [], False
        for y in range(top):
            wet = count_in_row(pixels, pattern, width, y, 0, width) >= 30
            if wet and not inside:
                starts.append(y)
            inside = wet
        print(starts[2] - starts[1] if len(starts) >= 3 else 0)
    elif command == "pairs":
        lit = differ = 0
        for y in range(top):
            row = pixels[y * width * 3:(y + 1) * width * 3]
            for x in range(0, width - 1, 2):
                left, right = row[x * 3:x * 3 + 3], row[x * 3 + 3:x * 3 + 6]
                if left != b"\0\0\0" or right != b"\0\0\0":
                    lit += 1
                    differ += left != right
        print(differ * 1000 // lit if lit else 0)
    elif command == "sharpness":
        value = int(argv[3], 16)
        colour = bytes([value >> 16, (value >> 8) & 255, value & 255])
        strongest = max(colour)
        full = faded = 0
        for y in range(top):
            row = pixels[y * width * 3:(y + 1) * width * 3]
            for x in range(width):
                pixel = row[x * 3:x * 3 + 3]
                if pixel == colour:
                    full += 1
                    continue
                level = max(pixel)
                # The same hue, darker: every channel is the colour's times one factor.
                if 16 <= level and all(abs(p * strongest - c * level) <= 24 * strongest for p, c in zip(pixel, colour)):
                    faded += 1
        print(full * 1000 // (full + faded) if full + faded else 0)
    elif command == "repeats":
        columns = [bytes(pixels[(y * width + x) * 3 + c] for y in range(top) for c in range(3)) for x in range(width)]
        black = bytes(3 * top)
        lit = [x for x in range(1, width) if columns[x] != black]
        print(sum(columns[x] == columns[x - 1] for x in lit) * 1000 // len(lit) if lit else 0)
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
