#!/usr/bin/env python3
"""Figures of the web page (a measured run, not a test; tests/web/run.sh does not run it).

Usage: measure.py [INDEX_HTML]   (default build/web/index.html)

Prints: the sizes of the page's parts, plain and gzip'd (the WebAssembly, the module's
JavaScript, the font, the page's script, the whole page); at 1920x1080 in headless
Chromium, the time the page spends in each animation frame that ticks (performance.measure
entries on the page's Performance timeline, round each requestAnimationFrame callback),
and the CPU time of the renderer processes (and of the GPU process, which composites the
canvas) over 20 s visible and 20 s hidden; all once with the glyph atlas and changed
cells, and once with fullredraw=1 (every cell drawn anew each frame, glyph by glyph)."""
import base64
import gzip
import json
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Chromium  # noqa: E402

SECONDS = 20

# Times every animation-frame callback on the page's Performance timeline.
TIMING = """
(() => {
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((now) => {
    const start = performance.now();
    callback(now);
    performance.measure('frame', { start, end: performance.now() });
  });
})();
"""


def sizes(page):
    html = open(page, encoding='utf-8').read()
    wasm = base64.b64decode(re.search(r'data:application/octet-stream;base64,([A-Za-z0-9+/=]+)', html).group(1))
    font = base64.b64decode(json.loads(re.search(r'window\.brinewhistleFont = (\{.*?\});', html).group(1))['data'])
    scripts = re.findall(r'<script>\n(.*?)\n</script>', html, re.S)
    module = next(s for s in scripts if 'createBrinewhistle' in s)
    module_js = re.sub(r'data:application/octet-stream;base64,[A-Za-z0-9+/=]+', '', module)
    page_js = scripts[-2] + scripts[-1]
    licence = os.path.join(os.path.dirname(page), 'LICENSE-GoMono.txt')
    rows = [('WebAssembly (decoded)', wasm), ('module JavaScript (without the WebAssembly)', module_js.encode()),
            ('font, WOFF2 (decoded)', font), ('page scripts (view and page)', page_js.encode()),
            ('index.html, all inline (base64)', html.encode()), ('LICENSE-GoMono.txt', open(licence, 'rb').read())]
    print('Sizes, bytes (plain / gzip -9):')
    for name, data in rows:
        print(f'  {name:48} {len(data):8} / {len(gzip.compress(data, 9)):7}')


def process_cpu(kind):
    """CPU seconds (user + system) of chromium's processes of this --type."""
    total = 0.0
    ticks = os.sysconf('SC_CLK_TCK')
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            # Chromium rewrites its children's command lines into one string.
            with open(f'/proc/{pid}/cmdline', 'rb') as stream:
                command = stream.read().replace(b'\0', b' ')
            if b'chrom' not in command.split(b' ')[0] or f'--type={kind} '.encode() not in command + b' ':
                continue
            with open(f'/proc/{pid}/stat') as stream:
                fields = stream.read().rsplit(')', 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / ticks
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
    return total


def cpu_over(seconds):
    renderer, gpu = process_cpu('renderer'), process_cpu('gpu-process')
    time.sleep(seconds)
    return (process_cpu('renderer') - renderer) / seconds * 100, (process_cpu('gpu-process') - gpu) / seconds * 100


def measure(page, query):
    with Chromium(1920, 1080) as browser:
        tab = browser.open_tab()
        tab.set_metrics(1920, 1080, 1)
        tab.send('Page.addScriptToEvaluateOnNewDocument', {'source': TIMING})
        tab.navigate('file://' + os.path.abspath(page) + query)
        tab.wait_for('window.brinewhistle && brinewhistle.ready')
        time.sleep(2)  # past the start and the atlas's first glyphs
        tab.evaluate("performance.clearMeasures('frame')")
        start_ticks = tab.evaluate('brinewhistle.ticks')
        visible_renderer, visible_gpu = cpu_over(SECONDS)
        ticks = tab.evaluate('brinewhistle.ticks') - start_ticks
        frames = tab.evaluate("performance.getEntriesByName('frame').map(e => e.duration)")
        grid = tab.evaluate('[brinewhistle.columns, brinewhistle.rows]')
        browser.open_tab()  # in front: the page is hidden
        tab.wait_for('document.hidden', timeout=10)
        hidden_ticks = tab.evaluate('brinewhistle.ticks')
        hidden_renderer, hidden_gpu = cpu_over(SECONDS)
        hidden_ticks = tab.evaluate('brinewhistle.ticks') - hidden_ticks
    # The frames that ticked are those that drew; the others only read the clock.
    ticking = sorted(frames, reverse=True)[:max(ticks, 1)]
    print(f'  grid {grid[0]}x{grid[1]}, {ticks} ticks in {SECONDS} s visible, {len(frames)} animation frames')
    others = sorted(frames)[:len(frames) - len(ticking)]
    print(f'  time per ticking frame: mean {statistics.mean(ticking):.3f} ms, median {statistics.median(ticking):.3f} ms,'
          f' 95th percentile {ticking[len(ticking) // 20]:.3f} ms'
          + (f'; the {len(others)} other frames {statistics.mean(others):.4f} ms on average' if others else ''))
    print(f'  CPU visible: renderer {visible_renderer:.1f} %, GPU process {visible_gpu:.1f} % (of one core)')
    print(f'  CPU hidden:  renderer {hidden_renderer:.2f} %, GPU process {hidden_gpu:.2f} %; {hidden_ticks} ticks')


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '../../build/web/index.html')
    sizes(page)
    for name, query in (('glyph atlas, changed cells only', '?seed=1'),
                        ('fullredraw=1: every cell, glyph by glyph, each frame', '?seed=1&fullredraw=1')):
        print(f'\n1920x1080, {name}:')
        measure(page, query)


if __name__ == '__main__':
    main()
