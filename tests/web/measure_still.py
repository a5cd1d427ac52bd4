#!/usr/bin/env python3
"""How long a still picture of many ticks takes in the page, beside the native program
(a measured run, not a test; tests/web/run.sh does not run it).

Usage: measure_still.py INDEX_HTML NATIVE_BRINEWHISTLE [TICKS [SEED]]   (default 100000 and 1)

Prints, at 1920x1080 in headless Chromium: the time from the start of the page's
navigation to its first picture of ?seed=SEED&ticks=0 and of ?seed=SEED&ticks=TICKS,
the time each resize of that still picture takes to show its new grid (the page cannot
answer meanwhile), and the time `NATIVE --print --size CxR --seed SEED --ticks TICKS`
takes for the page's grid size; and whether the page's grid is the one --print prints."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Chromium  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
RESIZES = (WIDTH - 200, WIDTH, WIDTH - 400)

# Resolves, once the page shows its first picture, to the milliseconds since its
# navigation began; the page answers only after the picture is made.
UNTIL_READY = """new Promise((resolve) => {
  const poll = () => (window.brinewhistle && brinewhistle.ready ? resolve(performance.now()) : setTimeout(poll, 1));
  poll();
})"""


def wait_until(tab, expression, timeout=600):
    """Seconds until the expression is true, polled every few milliseconds."""
    started = time.monotonic()
    while not tab.evaluate(expression, timeout=timeout):
        if time.monotonic() - started > timeout:
            raise TimeoutError(f'still not true after {timeout} s: {expression}')
        time.sleep(0.002)
    return time.monotonic() - started


def first_picture(browser, url):
    tab = browser.open_tab()
    tab.set_metrics(WIDTH, HEIGHT, 1)
    tab.navigate(url)
    # Evaluated in the new document only: until then, the old one may answer.
    wait_until(tab, "location.href !== 'about:blank'")
    return tab, tab.evaluate(UNTIL_READY, timeout=600) / 1000


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    page, native = sys.argv[1], sys.argv[2]
    ticks = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    url = 'file://' + os.path.abspath(page)
    with Chromium(WIDTH, HEIGHT) as browser:
        _, plain = first_picture(browser, f'{url}?seed={seed}&ticks=0')
        tab, still = first_picture(browser, f'{url}?seed={seed}&ticks={ticks}')
        columns, rows, grid = tab.evaluate('[brinewhistle.columns, brinewhistle.rows, brinewhistle.gridText()]')
        resizes = []
        for width in RESIZES:
            before = tab.evaluate('brinewhistle.columns')
            started = time.monotonic()
            tab.set_metrics(width, HEIGHT, 1)
            wait_until(tab, f'brinewhistle.columns !== {before}')
            resizes.append((width, time.monotonic() - started))
    started = time.monotonic()
    printed = subprocess.run([native, '--print', '--size', f'{columns}x{rows}', '--seed', str(seed), '--ticks', str(ticks)],
                             check=True, capture_output=True, text=True).stdout
    native_seconds = time.monotonic() - started

    print(f'headless Chromium at {WIDTH}x{HEIGHT} (a {columns}x{rows} grid), seed {seed}:')
    print(f'  first picture, ticks=0:        {plain:7.2f} s after the navigation began')
    print(f'  first picture, ticks={ticks}: {still:7.2f} s after the navigation began')
    for width, seconds in resizes:
        print(f'  resized to {width}x{HEIGHT}:        {seconds:7.2f} s to its new grid')
    print(f'native --print --size {columns}x{rows} --seed {seed} --ticks {ticks}: {native_seconds:.2f} s')
    print('the page\'s grid is the --print grid: ' + ('yes' if grid == printed else 'NO'))


if __name__ == '__main__':
    main()
