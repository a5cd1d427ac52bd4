"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe (the
browser reads requests on fd 3 and writes answers on fd 4, each a JSON text ended by a
NUL byte): headless Debian chromium, a fresh profile, nothing but the standard library."""
import base64
import json
import os
import select
import shutil
import signal
import tempfile
import time


class Chromium:
    def __init__(self, width=1280, height=720, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix='bw-chromium-')
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        args = ['chromium', '--headless=new', '--remote-debugging-pipe', '--disable-gpu',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--no-default-browser-check', '--hide-scrollbars',
                '--user-data-dir=' + self.profile, f'--window-size={width},{height}', *extra_args]
        if os.geteuid() == 0:
            args.append('--no-sandbox')  # Chromium's sandbox refuses to run as root
        args.append('about:blank')
        pid = os.fork()
        if pid == 0:
            try:
                # Duplicated first, so that a pipe end already at 3 or 4 is not closed by dup2.
                read_end, write_end = os.dup(to_browser_read), os.dup(from_browser_write)
                os.dup2(read_end, 3)
                os.dup2(write_end, 4)
                devnull = os.open(os.devnull, os.O_RDWR)
                for fd in (0, 1, 2):
                    os.dup2(devnull, fd)
                os.execvp(args[0], args)
            finally:
                os._exit(127)
        self.pid = pid
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b''
        self._next_id = 0
        self.events = []

    # ---- the protocol
    def send(self, method, params=None, session=None, timeout=60):
        self._next_id += 1
        wanted = self._next_id
        message = {'id': wanted, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self._to_browser, json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read(deadline)
            if answer.get('id') == wanted:
                if 'error' in answer:
                    raise RuntimeError(f"{method}: {answer['error'].get('message')}")
                return answer.get('result', {})
            self.events.append(answer)

    def pump(self, seconds):
        """Collects the events that arrive within this many seconds."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.events.append(self._read(deadline))
            except TimeoutError:
                return

    def _read(self, deadline):
        while b'\0' not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError('no answer from chromium in time')
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if ready:
                chunk = os.read(self._from_browser, 1 << 20)
                if not chunk:
                    raise RuntimeError('chromium closed its DevTools pipe')
                self._buffer += chunk
        text, self._buffer = self._buffer.split(b'\0', 1)
        return json.loads(text)

    def close(self):
        try:
            self.send('Browser.close', timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            os.kill(self.pid, signal.SIGKILL)
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- pages
    def open_tab(self, url='about:blank'):
        target = self.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        tab = Tab(self, target, session)
        for domain in ('Page', 'Runtime', 'Log', 'Network'):
            tab.send(f'{domain}.enable')
        if url != 'about:blank':
            tab.navigate(url)
        return tab


class Tab:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def navigate(self, url):
        self.send('Page.navigate', {'url': url})

    def evaluate(self, expression, timeout=60):
        result = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True}, timeout=timeout)
        if 'exceptionDetails' in result:
            raise RuntimeError(f'{expression}: {result["exceptionDetails"].get("text")}')
        return result['result'].get('value')

    def wait_for(self, expression, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise TimeoutError(f'still not true after {timeout} s: {expression}')

    def set_metrics(self, width, height, scale):
        self.send('Emulation.setDeviceMetricsOverride', {'width': width, 'height': height,
                                                         'deviceScaleFactor': scale, 'mobile': False})

    def screenshot_png(self):
        data = self.send('Page.captureScreenshot', {'format': 'png', 'captureBeyondViewport': False})['data']
        return base64.b64decode(data)

    def activate(self):
        self.browser.send('Target.activateTarget', {'targetId': self.target})

    def events(self, method):
        """The events of this tab with this method that arrived so far."""
        return [event for event in self.browser.events
                if event.get('sessionId') == self.session and event.get('method') == method]
