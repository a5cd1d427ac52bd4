#!/usr/bin/env python3
"""Takes a picture of the web page in headless Chromium, as a visitor's browser shows it.

Usage: web_picture.py INDEX_HTML QUERY WIDTHxHEIGHT OUTPUT.png   (e.g. 'seed=5&ticks=150')"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
from devtools import Chromium  # noqa: E402


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    page, query, size, output = sys.argv[1:]
    width, height = (int(side) for side in size.lower().split('x'))
    with Chromium(width, height) as browser:
        tab = browser.open_tab()
        tab.set_metrics(width, height, 1)
        tab.navigate('file://' + os.path.abspath(page) + ('?' + query if query else ''))
        tab.wait_for('window.brinewhistle && brinewhistle.ready')
        png = tab.screenshot_png()
    temporary = output + '.tmp'
    with open(temporary, 'wb') as stream:
        stream.write(png)
    os.replace(temporary, output)


if __name__ == '__main__':
    main()
