#!/usr/bin/env python3
"""The web page in headless Firefox (Debian's firefox-esr, driven through Marionette),
opened from file:// as a visitor opens it.

Usage: firefox_test.py INDEX_HTML NATIVE_BRINEWHISTLE

Checks: a still picture is the grid that `brinewhistle --print` prints for that size;
the s that opens the settings types nothing into the panel's fish field (Firefox types
a key into what has the focus after its keydown), and keys typed there are kept; with
WebAssembly turned off the page says that it needs it."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readable  # noqa: E402
from marionette import CONTROL, ENTER, Firefox, MarionetteError  # noqa: E402

WIDTH, HEIGHT = 1024, 600
READY = 'window.brinewhistle && brinewhistle.ready'
FISH_FIELD = "(() => { const f = document.getElementById('setting-fish'); return [f.value, f.validity.valid]; })()"


class FirefoxTest:
    def __init__(self, page, native):
        self.url = 'file://' + os.path.abspath(page)
        self.native = native
        self.failures = 0
        self.browser = Firefox(WIDTH, HEIGHT)

    def check(self, condition, message):
        if not condition:
            print(f'FAIL: {message}')
            self.failures += 1
        return condition

    def open(self, query):
        self.browser.navigate(f'{self.url}?{query}')
        self.browser.wait_for(READY)

    def shown_is_printed(self, seed, ticks, *options):
        columns, rows, grid = self.browser.evaluate('[brinewhistle.columns, brinewhistle.rows, brinewhistle.gridText()]')
        printed = subprocess.run([self.native, '--print', '--size', f'{columns}x{rows}', '--seed', str(seed),
                                  '--ticks', str(ticks), *options], check=True, capture_output=True, text=True).stdout
        return grid == printed

    def reloaded(self, timeout=10):
        """Whether a new document (without the old one's bwBeforeKeep) came and is ready;
        while one goes and the next comes, a script may find no document."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if self.browser.evaluate(f'!window.bwBeforeKeep && {READY}'):
                    return True
            except MarionetteError:
                pass
            time.sleep(0.05)
        return False

    # ---- the checks
    def still_picture_is_the_native_grid(self):
        self.open('seed=7&ticks=300')
        self.check(self.shown_is_printed(7, 300), 'the page grid differs from --print')

    def s_opens_the_settings_and_types_nothing(self):
        self.open('seed=4&ticks=20')
        self.browser.evaluate('localStorage.clear()')
        self.browser.keys('s')
        self.check(self.browser.evaluate("!document.getElementById('settings').hidden"), 's did not open the settings')
        field = self.browser.evaluate(FISH_FIELD)
        self.check(field == ['6', True], f'the fish field after the s that opened it: {field}')
        # What a visitor types next goes into the field, and Enter keeps it: the page
        # loads again with it.
        self.browser.evaluate('window.bwBeforeKeep = true')
        self.browser.keys((CONTROL, 'a'), '3', ENTER)
        self.check(self.reloaded(), 'Enter in the fish field did not keep the settings')
        self.check(self.shown_is_printed(4, 20, '--fish', '3'), 'the kept fish count (3) is not what the page shows')
        self.browser.evaluate('localStorage.clear()')

    def says_when_webassembly_is_off(self):
        """Firefox with WebAssembly turned off (javascript.options.wasm, as some hardened
        setups have it): the page says so in words a visitor can read."""
        with Firefox(WIDTH, HEIGHT, {'javascript.options.wasm': False}) as browser:
            browser.navigate(self.url)
            self.check(browser.evaluate('typeof WebAssembly') == 'undefined', 'WebAssembly is still there')
            try:
                browser.wait_for("(document.getElementById('notice') || {}).hidden === false", timeout=5)
            except TimeoutError:
                pass
            faults = readable.problems(browser.evaluate(readable.expression('#notice')), 'needs WebAssembly')
            self.check(not faults, f'WebAssembly off: {"; ".join(faults)}')

    def run(self):
        checks = [self.still_picture_is_the_native_grid, self.s_opens_the_settings_and_types_nothing,
                  self.says_when_webassembly_is_off]
        try:
            for check in checks:
                before = self.failures
                started = time.monotonic()
                try:
                    check()
                except (MarionetteError, TimeoutError, OSError) as error:
                    self.check(False, f'{check.__name__}: {error}')
                status = 'ok' if self.failures == before else 'FAILED'
                print(f'{status}: {check.__name__} ({time.monotonic() - started:.1f} s)')
        finally:
            self.browser.close()
        return self.failures == 0


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(0 if FirefoxTest(sys.argv[1], sys.argv[2]).run() else 1)
