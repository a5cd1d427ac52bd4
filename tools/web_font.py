#!/usr/bin/env python3
"""Makes the web page's font: a subset of a TrueType font to the characters the
aquarium draws, as WOFF2, with the line characters drawn out to their cell's edges so
that lines of them join up ('|' to the full line height, '-', '=' and '_' to the full
advance). Writes a script that sets window.brinewhistleFont to the font (base64) and
the metrics the page sizes its cells by.

Usage: web_font.py FONT.ttf CHARACTERS_FILE OUTPUT.js
Needs fontTools with brotli (Debian: python3-fonttools, python3-brotli)."""
import base64
import io
import json
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def stretch(font, character, axis, low, high):
    """Maps the glyph's outline linearly along one axis (0 = x, 1 = y) onto low..high."""
    cmap = font.getBestCmap()
    if ord(character) not in cmap:
        return
    name = cmap[ord(character)]
    glyf, hmtx = font['glyf'], font['hmtx']
    glyph = glyf[name]
    if glyph.isComposite() or glyph.numberOfContours <= 0:
        return
    coordinates = glyph.coordinates
    values = [point[axis] for point in coordinates]
    old_low, old_high = min(values), max(values)
    if old_high == old_low:
        return
    for i, (x, y) in enumerate(coordinates):
        moved = round(low + ((x, y)[axis] - old_low) * (high - low) / (old_high - old_low))
        coordinates[i] = (moved, y) if axis == 0 else (x, moved)
    glyph.recalcBounds(glyf)
    hmtx[name] = (hmtx[name][0], glyph.xMin)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, characters_file, output = sys.argv[1:]
    with open(characters_file, encoding='ascii') as stream:
        characters = stream.read().strip('\n')
    if not characters:
        sys.exit(f'web_font.py: {characters_file} names no characters')

    # The source's time stamp kept, so that the same sources make the same page.
    font = TTFont(source, recalcTimestamp=False)
    units = font['head'].unitsPerEm
    # The line a Windows font of height h fills: the OS/2 "win" ascent and descent.
    ascent, descent = font['OS/2'].usWinAscent, font['OS/2'].usWinDescent
    advance = font['hmtx'][font.getBestCmap()[ord('O')]][0]
    # A little past the edges, so anti-aliasing leaves no faint seam between cells.
    overshoot = units // 32
    stretch(font, '|', 1, -descent - overshoot, ascent + overshoot)
    for character in '-=_':
        stretch(font, character, 0, -overshoot, advance + overshoot)

    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.notdef_outline = True
    options.name_IDs = ['*']
    options.flavor = 'woff2'
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters)
    subsetter.subset(font)
    buffer = io.BytesIO()
    font.save(buffer)

    metrics = {
        'data': base64.b64encode(buffer.getvalue()).decode('ascii'),
        'unitsPerEm': units,
        'ascent': ascent,
        'descent': descent,
        'advance': advance,
        'characters': characters,
    }
    with open(output, 'w', encoding='utf-8') as stream:
        stream.write('window.brinewhistleFont = ' + json.dumps(metrics) + ';\n')


if __name__ == '__main__':
    main()
