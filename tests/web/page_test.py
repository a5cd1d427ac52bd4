#!/usr/bin/env python3
"""The web page in headless Chromium, opened from file:// as a visitor opens it.

Usage: page_test.py INDEX_HTML NATIVE_BRINEWHISTLE

Checks: it loads with no console errors and no request beyond the file; bad parameters
give warnings and still an aquarium; with JavaScript or WebAssembly off it says so; a still picture (?seed=S&ticks=N) is the grid that
`brinewhistle --print` prints for that size, drawn where the grid says (water, castle),
and drawn once, its ticks before the last drawing nothing;
at a device pixel ratio of 2 the same grid has twice the pixels, drawn in device pixels
rather than scaled up, also after the ratio changes under it; line characters join; a
still picture is the same twice and stands still, without ticks it moves; hidden it does
not tick and afterwards goes on without catching up; reduced motion slows it; the pointer
hides when still; f and a double click toggle full screen; on a touch screen the corner
button shows, the panel speaks of a double tap, and a double tap toggles full screen;
in a window as small as 320x200 the panel scrolls its buttons into reach; s opens the
settings panel
without typing into it; the panel keeps its choices, which the address overrides."""
import base64
import math
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readable  # noqa: E402
from devtools import Chromium  # noqa: E402

WIDTH, HEIGHT = 1024, 600
STILL = 'seed=7&ticks=300'


# Counts the cells drawn on the page's canvas (each is one drawImage from the glyph atlas).
COUNT_CELLS_DRAWN = """(() => {
  window.bwCellsDrawn = 0;
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (...args) {
    if (this.canvas.id === 'aquarium') window.bwCellsDrawn += 1;
    return drawImage.apply(this, args);
  };
})();"""


class Picture:
    """The canvas's backing store, RGBA, as the page drew it."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixel(self, x, y):
        at = (y * self.width + x) * 4
        return self.rgba[at], self.rgba[at + 1], self.rgba[at + 2]

    def lit(self, x, y):
        at = (y * self.width + x) * 4
        return self.rgba[at] | self.rgba[at + 1] | self.rgba[at + 2] != 0


def canvas_picture(tab):
    value = tab.evaluate("""(() => {
        const canvas = document.getElementById('aquarium');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return {width: canvas.width, height: canvas.height, data: btoa(text)};
    })()""")
    return Picture(value['width'], value['height'], base64.b64decode(value['data']))


def cell_geometry(state, picture):
    """A cell's size in CSS pixels, and device pixels per CSS pixel as the page has them:
    cell edges fall on device pixels rounded from CSS ones."""
    return (state['cell']['width'], state['cell']['height'], picture.width / state['css'][0],
            picture.height / state['css'][1])


def edge(css, scale):
    """A cell edge in device pixels as the page rounds it (Math.round: halves up, where
    Python's round would take 844.5 to 844)."""
    return math.floor(css * scale + 0.5)


def png_size(png):
    return struct.unpack('>II', png[16:24])


def page_state(tab):
    return tab.evaluate('({ticks: brinewhistle.ticks, columns: brinewhistle.columns, rows: brinewhistle.rows,'
                        ' cell: brinewhistle.cell, grid: brinewhistle.gridText(),'
                        ' css: [innerWidth, innerHeight]})')


class PageTest:
    def __init__(self, page, native):
        self.url = 'file://' + os.path.abspath(page)
        self.native = native
        self.failures = 0
        self.browser = Chromium(WIDTH, HEIGHT)

    def check(self, condition, message):
        if not condition:
            print(f'FAIL: {message}')
            self.failures += 1
        return condition

    def open(self, query='', scale=1, media=None):
        tab = self.browser.open_tab()
        tab.set_metrics(WIDTH, HEIGHT, scale)
        if media:
            tab.send('Emulation.setEmulatedMedia', {'features': media})
        tab.navigate(self.url + (('?' + query) if query else ''))
        tab.wait_for('window.brinewhistle && brinewhistle.ready')
        return tab

    def console(self, tab, kinds=('error', 'warning')):
        """Console messages and page errors of this tab: (kind, text)."""
        self.browser.pump(0.1)
        messages = []
        for event in tab.events('Runtime.consoleAPICalled'):
            params = event['params']
            text = ' '.join(str(arg.get('value', arg.get('description', ''))) for arg in params['args'])
            messages.append((params['type'], text))
        for event in tab.events('Runtime.exceptionThrown'):
            details = event['params']['exceptionDetails']
            messages.append(('error', details.get('exception', {}).get('description', details.get('text'))))
        for event in tab.events('Log.entryAdded'):
            entry = event['params']['entry']
            messages.append((entry['level'], entry.get('text', '')))
        return [(kind, text) for kind, text in messages if kind in kinds]

    def native_grid(self, columns, rows, seed, ticks, *options):
        return subprocess.run([self.native, '--print', '--size', f'{columns}x{rows}', '--seed', str(seed),
                               '--ticks', str(ticks), *options], check=True, capture_output=True, text=True).stdout

    # ---- the checks
    def loads_cleanly(self):
        tab = self.open()
        time.sleep(0.5)
        self.check(self.console(tab) == [], f'console errors or warnings: {self.console(tab)}')
        requests = [e['params']['request']['url'] for e in tab.events('Network.requestWillBeSent')]
        foreign = [url for url in requests if not url.startswith(('file:', 'data:'))]
        self.check(not foreign, f'requests beyond the file: {foreign}')
        info = tab.evaluate('({title: document.title, lang: document.documentElement.lang})')
        self.check(info == {'title': 'brinewhistle', 'lang': 'en'}, f'title and lang: {info}')
        self.check(tab.evaluate('document.fonts.check(\'16px "brinewhistle mono"\')'), 'the bundled font is not loaded')
        folder = os.path.dirname(self.url[len('file://'):])
        total = sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))
        self.check(total <= 1 << 20, f'the page and its folder are {total} bytes, over 1 MB')

    def bad_parameters_warn(self):
        tab = self.open('fish=lots&ticks=-1&colour=blue&seed=3')
        messages = self.console(tab)
        warnings = [text for kind, text in messages if kind == 'warning']
        self.check(len(warnings) == 3 and all('ignored' in text for text in warnings), f'warnings: {messages}')
        self.check(not [m for m in messages if m[0] == 'error'], f'errors: {messages}')
        time.sleep(0.3)
        state = page_state(tab)
        picture = canvas_picture(tab)
        self.check(state['ticks'] > 0, 'bad parameters stopped the aquarium')
        self.check(any(picture.lit(x, y) for y in range(0, picture.height, 3) for x in range(0, picture.width, 3)),
                   'bad parameters left a black page')

    def still_picture_is_the_native_grid(self):
        results = {}
        for scale in (1, 2):
            tab = self.open(STILL, scale)
            state = page_state(tab)
            picture = canvas_picture(tab)
            png = tab.screenshot_png()
            results[scale] = (state, picture)
            self.check(state['ticks'] == 0, f'a still picture ticked: {state["ticks"]}')
            self.check(png_size(png) == (WIDTH * scale, HEIGHT * scale), f'DPR {scale}: screenshot {png_size(png)}')
            self.check((picture.width, picture.height) == (WIDTH * scale, HEIGHT * scale),
                       f'DPR {scale}: the canvas has {picture.width}x{picture.height} pixels')
            self.cells_drawn_where_the_grid_says(state, picture, scale)
            self.lines_join(state, picture, scale)
        (one, picture1), (two, picture2) = results[1], results[2]
        self.check((one['columns'], one['rows'], one['grid']) == (two['columns'], two['rows'], two['grid']),
                   'DPR 2 shows another grid than DPR 1')
        seed, ticks = (int(part.split('=')[1]) for part in STILL.split('&'))
        native = self.native_grid(one['columns'], one['rows'], seed, ticks)
        self.check(one['grid'] == native, f'the page grid differs from --print --size {one["columns"]}x{one["rows"]}')
        subset = tab.evaluate('window.brinewhistleFont.characters')
        missing = set(one['grid']) - set(subset) - {' ', '\n'}
        self.check(not missing, f'characters drawn but not in the font subset: {sorted(missing)}')
        self.sharp_at_device_pixels(picture1, picture2, 'DPR 2')

    def cells_drawn_where_the_grid_says(self, state, picture, scale):
        """Every character has ink in its cell and every empty cell is black; the water's
        '~' are cyan and the castle stands in grey on the bottom rows."""
        cell_w, cell_h, scale_x, scale_y = cell_geometry(state, picture)
        rows = state['grid'].split('\n')[:state['rows']]
        empty_with_ink, character_without_ink = [], []
        water_cells = castle_cells = 0
        for row, line in enumerate(rows):
            for column, character in enumerate(line):
                x0, y0 = edge(column * cell_w, scale_x), edge(row * cell_h, scale_y)
                x1, y1 = edge((column + 1) * cell_w, scale_x), edge((row + 1) * cell_h, scale_y)
                inked = [picture.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1) if picture.lit(x, y)]
                if character == ' ':
                    if inked:
                        empty_with_ink.append((column, row))
                elif not inked:
                    character_without_ink.append((column, row, character))
                elif character == '~':
                    red, green, blue = max(inked, key=sum)
                    water_cells += green > 2 * red and blue > 2 * red
                elif character == '[' and row >= len(rows) - 13:
                    red, green, blue = max(inked, key=sum)
                    castle_cells += abs(red - green) < 16 and abs(green - blue) < 16
        self.check(not empty_with_ink, f'DPR {scale}: ink in empty cells {empty_with_ink[:5]}')
        self.check(not character_without_ink, f'DPR {scale}: characters not drawn {character_without_ink[:5]}')
        water_row = next((row for row, line in enumerate(rows) if '~' in line), None)
        self.check(water_row == 6, f'DPR {scale}: the water starts at row {water_row}, not 6')
        self.check(water_cells >= state['columns'] // 2, f'DPR {scale}: only {water_cells} cyan water cells')
        self.check(castle_cells >= 3, f'DPR {scale}: {castle_cells} grey castle windows on the bottom rows')

    def lines_join(self, state, picture, scale):
        """Where two '|' stand one above the other, or two '_' or '-' side by side, the
        stroke runs on over the cells' common edge."""
        cell_w, cell_h, scale_x, scale_y = cell_geometry(state, picture)
        rows = state['grid'].split('\n')[:state['rows']]
        vertical = horizontal = 0
        gaps = []
        for row, line in enumerate(rows):
            for column, character in enumerate(line):
                x0, y0 = edge(column * cell_w, scale_x), edge(row * cell_h, scale_y)
                x1, y1 = edge((column + 1) * cell_w, scale_x), edge((row + 1) * cell_h, scale_y)
                if character == '|' and row + 1 < len(rows) and rows[row + 1][column] == '|':
                    vertical += 1
                    # Each column of the stroke lit on both sides of the edge.
                    above = {x for x in range(x0, x1) if picture.lit(x, y1 - 1)}
                    below = {x for x in range(x0, x1) if picture.lit(x, y1)}
                    if not above or above != below:
                        gaps.append(('|', column, row))
                if character in '_-' and column + 1 < len(line) and line[column + 1] == character:
                    horizontal += 1
                    left = {y for y in range(y0, y1) if picture.lit(x1 - 1, y)}
                    right = {y for y in range(y0, y1) if picture.lit(x1, y)}
                    if not left or left != right:
                        gaps.append((character, column, row))
        self.check(vertical > 0 and horizontal > 0, f'DPR {scale}: no line pairs to look at ({vertical}, {horizontal})')
        self.check(not gaps, f'DPR {scale}: broken lines at {gaps[:6]} of {vertical + horizontal}')

    def sharp_at_device_pixels(self, one, two, what):
        """A picture drawn at device pixels is no nearest-neighbour upscale of the DPR 1
        one: many of its 2x2 blocks are not one colour, and it differs from the upscale."""
        blocks = mixed = differing = 0
        for y in range(0, two.height - 1, 2):
            for x in range(0, two.width - 1, 2):
                corners = {two.pixel(x, y), two.pixel(x + 1, y), two.pixel(x, y + 1), two.pixel(x + 1, y + 1)}
                if corners == {(0, 0, 0)}:
                    continue
                blocks += 1
                mixed += len(corners) > 1
                differing += one.pixel(x // 2, y // 2) not in corners or len(corners) > 1
        self.check(blocks > 1000, f'{what}: hardly anything drawn ({blocks} blocks)')
        self.check(mixed > blocks // 4, f'{what}: only {mixed} of {blocks} 2x2 blocks have detail: scaled up?')
        self.check(differing > blocks // 4, f'{what}: {differing} of {blocks} blocks differ from a 2x upscale')

    def ratio_change_redraws_sharp(self):
        """The backing store follows the pixel ratio when it changes. Chromium's device
        emulation changes the ratio without the media-query event a move to another
        screen gives, so the change comes here with a change of size, and back."""
        tab = self.open(STILL, 1)
        before = page_state(tab)
        one = canvas_picture(tab)
        tab.set_metrics(WIDTH - 24, HEIGHT, 2)
        tab.wait_for(f"document.getElementById('aquarium').width === {(WIDTH - 24) * 2}", timeout=10)
        tab.set_metrics(WIDTH, HEIGHT, 2)
        tab.wait_for(f"document.getElementById('aquarium').width === {WIDTH * 2}", timeout=10)
        after = page_state(tab)
        self.check((before['columns'], before['rows'], before['grid']) ==
                   (after['columns'], after['rows'], after['grid']), 'the grid changed with the pixel ratio')
        two = canvas_picture(tab)
        self.check(two.height == HEIGHT * 2, f'backing store {two.width}x{two.height} after the ratio changed')
        self.sharp_at_device_pixels(one, two, 'after a change to DPR 2')
        self.cells_drawn_where_the_grid_says(after, two, 2)

    def fractional_ratios(self):
        """Zoomed out and in, and the ratios of common laptop screens: cells of uneven
        device widths still meet without gaps, and their lines join."""
        for scale in (0.9, 1.1, 1.25, 1.5):
            tab = self.open(STILL, scale)
            state = page_state(tab)
            picture = canvas_picture(tab)
            self.cells_drawn_where_the_grid_says(state, picture, scale)
            self.lines_join(state, picture, scale)
            self.browser.send('Target.closeTarget', {'targetId': tab.target})

    def real_device_ratio(self):
        """A browser whose screen really has two device pixels to the CSS pixel (not
        emulated), where the page sizes its backing store from the observer's exact box."""
        with Chromium(WIDTH, HEIGHT, ('--force-device-scale-factor=2',)) as browser:
            tab = browser.open_tab()
            tab.navigate(self.url + '?' + STILL)
            tab.wait_for('window.brinewhistle && brinewhistle.ready')
            picture = canvas_picture(tab)
            state = page_state(tab)
            ratio, width, height = tab.evaluate('[devicePixelRatio, innerWidth, innerHeight]')
        self.check(ratio == 2 and (picture.width, picture.height) == (width * 2, height * 2),
                   f'at a real ratio of {ratio} the {width}x{height} canvas has {picture.width}x{picture.height} pixels')
        self.cells_drawn_where_the_grid_says(state, picture, 2)

    def still_picture_is_drawn_once(self):
        """A still picture's ticks draw nothing on the canvas: only the last is drawn, once
        at the start and once after a resize, at most a cell each."""
        tab = self.browser.open_tab()
        tab.set_metrics(WIDTH, HEIGHT, 1)
        tab.send('Page.addScriptToEvaluateOnNewDocument', {'source': COUNT_CELLS_DRAWN})
        tab.navigate(f'{self.url}?{STILL}')
        tab.wait_for('window.brinewhistle && brinewhistle.ready')
        for width in (WIDTH, WIDTH - 200):
            if width != WIDTH:
                before = tab.evaluate('window.bwCellsDrawn = 0; brinewhistle.columns')
                tab.set_metrics(width, HEIGHT, 1)
                tab.wait_for(f'brinewhistle.columns !== {before}', timeout=60)
            drawn, columns, rows = tab.evaluate('[window.bwCellsDrawn, brinewhistle.columns, brinewhistle.rows]')
            self.check(0 < drawn <= columns * rows,
                       f'{width}x{HEIGHT}: {drawn} cells drawn for a still picture of {columns}x{rows} cells')

    def says_why_it_cannot_draw(self):
        """With JavaScript off, or WebAssembly off (Chromium without its JIT has none, as
        under some browsers' stricter security settings), the page says so in words a
        visitor can read, not a black page."""
        tab = self.browser.open_tab()
        tab.set_metrics(WIDTH, HEIGHT, 1)
        tab.send('Emulation.setScriptExecutionDisabled', {'value': True})
        tab.navigate(self.url)
        tab.wait_for("document.readyState === 'complete'")
        faults = readable.problems(tab.evaluate(readable.expression('noscript p')), 'JavaScript and WebAssembly')
        self.check(not faults, f'JavaScript off: {"; ".join(faults)}')
        self.browser.send('Target.closeTarget', {'targetId': tab.target})
        with Chromium(WIDTH, HEIGHT, ('--js-flags=--jitless',)) as browser:
            tab = browser.open_tab()
            tab.set_metrics(WIDTH, HEIGHT, 1)
            tab.navigate(self.url)
            tab.wait_for("document.readyState === 'complete'")
            self.check(tab.evaluate('typeof WebAssembly') == 'undefined', 'WebAssembly is there without the JIT')
            try:
                tab.wait_for("(document.getElementById('notice') || {}).hidden === false", timeout=5)
            except TimeoutError:
                pass
            faults = readable.problems(tab.evaluate(readable.expression('#notice')), 'needs WebAssembly')
            self.check(not faults, f'WebAssembly off: {"; ".join(faults)}')

    def still_is_the_same_twice_and_stands_still(self):
        shots = []
        for _ in range(2):
            tab = self.open(STILL)
            shots.append(tab.screenshot_png())
        time.sleep(1.0)
        shots.append(tab.screenshot_png())
        self.check(shots[0] == shots[1], 'two loads of a still picture differ')
        self.check(shots[1] == shots[2], 'a still picture moved')
        self.check(page_state(tab)['ticks'] == 0, 'a still picture ticked')

    def moves_and_pauses_when_hidden(self):
        tab = self.open('seed=3')
        first = tab.screenshot_png()
        start = page_state(tab)['ticks']
        time.sleep(1.0)
        ticks = page_state(tab)['ticks'] - start
        self.check(7 <= ticks <= 13, f'{ticks} ticks in a second, not about 10')
        self.check(tab.screenshot_png() != first, 'the aquarium does not move')

        other = self.browser.open_tab()  # the new tab comes to the front and hides the first
        tab.wait_for('document.hidden', timeout=10)
        hidden_at = page_state(tab)['ticks']
        time.sleep(1.5)
        self.check(page_state(tab)['ticks'] == hidden_at, 'it ticked while hidden')
        tab.activate()
        tab.wait_for('!document.hidden', timeout=10)
        shown_at = page_state(tab)['ticks']
        time.sleep(1.0)
        ticks = page_state(tab)['ticks'] - shown_at
        self.check(7 <= ticks <= 13, f'{ticks} ticks in the second after showing again (no catching up wanted)')
        self.browser.send('Target.closeTarget', {'targetId': other.target})

    def reduced_motion_slows(self):
        tab = self.open('seed=3', media=[{'name': 'prefers-reduced-motion', 'value': 'reduce'}])
        start = page_state(tab)['ticks']
        time.sleep(2.0)
        ticks = page_state(tab)['ticks'] - start
        self.check(4 <= ticks <= 9, f'{ticks} ticks in 2 s with reduced motion, not about 7')

    def pointer_hides_and_f_is_full_screen(self):
        tab = self.open('seed=3')
        tab.send('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': 200, 'y': 200})
        self.check(not tab.evaluate("document.body.classList.contains('idle')"), 'the pointer hidden while moving')
        tab.wait_for("document.body.classList.contains('idle')", timeout=4)
        self.check(tab.evaluate("getComputedStyle(document.getElementById('aquarium')).cursor") == 'none',
                   'the pointer shows after two still seconds')
        tab.send('Input.dispatchKeyEvent', {'type': 'keyDown', 'key': 'f', 'text': 'f', 'code': 'KeyF',
                                            'windowsVirtualKeyCode': 70})
        tab.send('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': 'f', 'code': 'KeyF', 'windowsVirtualKeyCode': 70})
        try:
            tab.wait_for('document.fullscreenElement !== null', timeout=5)
        except TimeoutError:
            self.check(False, 'f did not make the page full screen')
        for kind in ('mousePressed', 'mouseReleased'):
            for count in (1, 2):
                tab.send('Input.dispatchMouseEvent', {'type': kind, 'x': 300, 'y': 300, 'button': 'left',
                                                      'clickCount': count})
        try:
            tab.wait_for('document.fullscreenElement === null', timeout=5)
        except TimeoutError:
            self.check(False, 'a double click did not leave full screen')

    def touch_screen(self):
        """On a touch screen the corner button shows without hover, a tap on it opens the
        panel without the focus in a field, the panel speaks of a double tap (not of a
        double click and a key), and a double tap toggles full screen. With no pointer at all (a kiosk; headless Chromium) the button stays out
        of the picture and the words are of a double click and f."""
        for touch in (False, True):
            tab = self.browser.open_tab()
            tab.set_metrics(WIDTH, HEIGHT, 1)
            if touch:
                tab.send('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
            tab.navigate(f'{self.url}?seed=3')
            tab.wait_for('window.brinewhistle && brinewhistle.ready')
            what = 'a touch screen' if touch else 'no pointer'
            media = tab.evaluate("matchMedia('(pointer: coarse)').matches")
            self.check(media == touch, f'{what}: (pointer: coarse) is {media}')
            button = tab.evaluate("""(() => {
                const button = document.getElementById('settings-button');
                const box = button.getBoundingClientRect();
                const x = box.left + box.width / 2, y = box.top + box.height / 2;
                return {opacity: getComputedStyle(button).opacity, x, y, size: Math.min(box.width, box.height),
                        onTop: document.elementFromPoint(x, y) === button};
            })()""")
            shown = button['opacity'] == '1' and button['onTop']
            self.check(shown == touch, f'{what}: the corner button {"hides" if touch else "shows"}: {button}')
            if not touch:
                words = tab.evaluate("document.getElementById('settings').hidden = false;"
                                     " document.getElementById('settings').innerText")
                self.check('Double click or f: full screen.' in words and 'tap' not in words,
                           f'{what}: the panel says {words!r}')
                continue
            self.check(button['size'] >= 40, f'{what}: the corner button is {button["size"]} CSS pixels, small for a finger')
            self.tap(tab, button['x'], button['y'])
            tab.wait_for("!document.getElementById('settings').hidden", timeout=5)
            focus = tab.evaluate('document.activeElement.id')
            self.check(focus != 'setting-fish', f'{what}: a tap on the button put the focus in the fish field (a keyboard comes up)')
            words = tab.evaluate("document.getElementById('settings').innerText")
            self.check('Double tap: full screen.' in words and 'click' not in words and '\nf' not in words,
                       f'{what}: the panel says {words!r}')
            close = tab.evaluate("(() => { const b = document.getElementById('settings-close').getBoundingClientRect();"
                                 " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
            self.tap(tab, *close)
            tab.wait_for("document.getElementById('settings').hidden", timeout=5)
            for wanted in ('!== null', '=== null'):
                self.tap(tab, 300, 300)
                self.tap(tab, 302, 301)
                try:
                    tab.wait_for(f'document.fullscreenElement {wanted}', timeout=5)
                except TimeoutError:
                    self.check(False, f'{what}: a double tap did not {"enter" if "!" in wanted else "leave"} full screen')
            self.browser.send('Target.closeTarget', {'targetId': tab.target})

    def panel_reachable_in_small_windows(self):
        """However small the window, the whole panel is within it across, and what does
        not fit under it scrolls into reach: a visitor swipes (or turns the wheel) over
        the panel, and Keep and Close come wholly into the window, where Close closes it."""
        for width, height, touch in ((320, 200, False), (320, 200, True), (568, 320, True)):
            what = f'{width}x{height}' + (' by touch' if touch else '')
            tab = self.browser.open_tab()
            tab.set_metrics(width, height, 1)
            if touch:
                tab.send('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
            tab.navigate(f'{self.url}?{STILL}')
            tab.wait_for('window.brinewhistle && brinewhistle.ready')
            tab.evaluate("document.getElementById('settings-button').click(); 1")
            across = tab.evaluate("(() => { const b = document.getElementById('settings').getBoundingClientRect();"
                                  " return [b.left, b.right]; })()")
            self.check(0 <= across[0] and across[1] <= width, f'{what}: the panel spans {across} of 0 to {width} across')
            self.scroll_panel(tab, touch, width, height)
            for selector in ('#settings [type=submit]', '#settings-close'):
                reach = self.reach(tab, selector)
                self.check(reach['inside'] and reach['onTop'], f'{what}: {selector} out of reach: {reach}')
            close = self.reach(tab, '#settings-close')
            if close['inside'] and close['onTop']:
                if touch:
                    self.tap(tab, close['x'], close['y'])
                else:
                    for kind in ('mousePressed', 'mouseReleased'):
                        tab.send('Input.dispatchMouseEvent', {'type': kind, 'x': close['x'], 'y': close['y'],
                                                              'button': 'left', 'clickCount': 1})
                try:
                    tab.wait_for("document.getElementById('settings').hidden", timeout=5)
                except TimeoutError:
                    self.check(False, f'{what}: pressing Close left the panel open')
            self.browser.send('Target.closeTarget', {'targetId': tab.target})

    @staticmethod
    def reach(tab, selector):
        """An element's centre, whether it is wholly in the window, and whether a press
        at its centre lands on it."""
        return tab.evaluate(f"""(() => {{
            const element = document.querySelector({selector!r});
            const box = element.getBoundingClientRect();
            const x = box.left + box.width / 2, y = box.top + box.height / 2;
            return {{x, y, onTop: element.contains(document.elementFromPoint(x, y)),
                     inside: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth}};
        }})()""")

    @staticmethod
    def scroll_panel(tab, touch, width, height):
        """Scrolls down over the panel as far as it goes, by swipes up or by the wheel."""
        x, low, high = width - 60, int(height * 0.7), int(height * 0.35)
        for _ in range(10):
            before = tab.evaluate("document.getElementById('settings').scrollTop")
            if touch:
                tab.send('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': low}]})
                for y in range(low, high, -10):
                    tab.send('Input.dispatchTouchEvent', {'type': 'touchMove', 'touchPoints': [{'x': x, 'y': y}]})
                    time.sleep(0.02)
                tab.send('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
            else:
                tab.send('Input.dispatchMouseEvent', {'type': 'mouseWheel', 'x': x, 'y': high, 'deltaX': 0, 'deltaY': 120})
            time.sleep(0.2)
            if tab.evaluate("document.getElementById('settings').scrollTop") == before:
                return

    @staticmethod
    def tap(tab, x, y):
        tab.send('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        tab.send('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def settings_are_kept(self):
        """s opens the panel and types nothing into it; what it keeps comes back at the
        next visit, under what the address says."""
        tab = self.open('seed=4&ticks=20')
        # Heard after the page's own listener: whether the page cancelled the key. Firefox
        # types an uncancelled key into what has the focus after its keydown, the panel's
        # number field, which Chromium's refuses letters: so here the decision is checked.
        tab.evaluate("addEventListener('keydown', (event) => { window.bwKeydown = {key: event.key,"
                     " cancelled: event.defaultPrevented, focus: document.activeElement.id}; }); 1")
        tab.send('Input.dispatchKeyEvent', {'type': 'keyDown', 'key': 's', 'text': 's', 'code': 'KeyS',
                                            'windowsVirtualKeyCode': 83})
        tab.send('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': 's', 'code': 'KeyS', 'windowsVirtualKeyCode': 83})
        self.check(tab.evaluate("!document.getElementById('settings').hidden"), 's did not open the settings')
        key = tab.evaluate('window.bwKeydown')
        self.check(key == {'key': 's', 'cancelled': True, 'focus': 'setting-fish'},
                   f'the s that opened the panel, with the focus then in its field, was not cancelled: {key}')
        field = tab.evaluate("(() => { const f = document.getElementById('setting-fish');"
                             " return [f.value, f.validity.valid]; })()")
        self.check(field == ['6', True], f'the fish field after s: {field}')
        tab.evaluate("document.getElementById('setting-fish').value = '0';"
                     "document.getElementById('setting-no-water').checked = true;"
                     "document.querySelector('#settings [type=submit]').click(); 1")
        time.sleep(0.5)
        tab.wait_for('window.brinewhistle && brinewhistle.ready')
        state = page_state(tab)
        self.check(state['grid'] == self.native_grid(state['columns'], state['rows'], 4, 20, '--fish', '0', '--no-water'),
                   'the kept settings (no fish, no water) are not what the page shows')
        tab = self.open('seed=4&ticks=20&no-water=0')
        state = page_state(tab)
        self.check(state['grid'] == self.native_grid(state['columns'], state['rows'], 4, 20, '--fish', '0'),
                   'the address did not override the kept settings')
        tab.evaluate('localStorage.clear(); 1')

    def run(self):
        checks = [self.loads_cleanly, self.bad_parameters_warn, self.still_picture_is_the_native_grid,
                  self.ratio_change_redraws_sharp, self.fractional_ratios, self.real_device_ratio,
                  self.still_picture_is_drawn_once, self.says_why_it_cannot_draw,
                  self.still_is_the_same_twice_and_stands_still,
                  self.moves_and_pauses_when_hidden, self.reduced_motion_slows,
                  self.pointer_hides_and_f_is_full_screen, self.touch_screen,
                  self.panel_reachable_in_small_windows, self.settings_are_kept]
        try:
            for check in checks:
                before = self.failures
                started = time.monotonic()
                try:
                    check()
                except (RuntimeError, TimeoutError) as error:
                    self.check(False, f'{check.__name__}: {error}')
                status = 'ok' if self.failures == before else 'FAILED'
                print(f'{status}: {check.__name__} ({time.monotonic() - started:.1f} s)')
        finally:
            self.browser.close()
        return self.failures == 0


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(0 if PageTest(sys.argv[1], sys.argv[2]).run() else 1)
