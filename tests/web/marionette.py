"""A small client of Firefox's Marionette protocol (each message a JSON text after its
length in decimal and a colon, over TCP on the loopback): headless Debian firefox-esr,
a fresh profile that picks a free port and writes it in MarionetteActivePort, nothing
but the standard library. Marionette's actions are dispatched as Firefox's own input,
so a key goes down, is pressed and types as a visitor's key would."""
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

# A profile that talks to nobody: no updates, no telemetry, no remote settings, no
# captive-portal or connectivity probes, no first-run pages.
PREFERENCES = {
    'marionette.port': 0,
    'app.update.disabledForTesting': True,
    'app.normandy.enabled': False,
    'browser.aboutwelcome.enabled': False,
    'browser.newtabpage.enabled': False,
    'browser.safebrowsing.malware.enabled': False,
    'browser.safebrowsing.phishing.enabled': False,
    'browser.safebrowsing.downloads.enabled': False,
    'browser.safebrowsing.blockedURIs.enabled': False,
    'browser.safebrowsing.provider.mozilla.updateURL': '',
    'browser.search.update': False,
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.startup.page': 0,
    'captivedetect.canonicalURL': '',
    'datareporting.healthreport.uploadEnabled': False,
    'datareporting.policy.dataSubmissionEnabled': False,
    'extensions.getAddons.cache.enabled': False,
    'extensions.update.enabled': False,
    'network.captive-portal-service.enabled': False,
    'network.connectivity-service.enabled': False,
    'network.dns.disablePrefetch': True,
    'network.http.speculative-parallel-limit': 0,
    'network.prefetch-next': False,
    'services.settings.server': 'data:,#remote-settings-dummy/v1',
    'toolkit.telemetry.enabled': False,
    'toolkit.telemetry.server': 'data:,',
    'toolkit.telemetry.reportingpolicy.firstRun': False,
}


class MarionetteError(RuntimeError):
    pass


class Firefox:
    def __init__(self, width=1024, height=600, preferences=None):
        self.profile = tempfile.mkdtemp(prefix='bw-firefox-')
        with open(os.path.join(self.profile, 'user.js'), 'w', encoding='utf-8') as stream:
            for name, value in {**PREFERENCES, **(preferences or {})}.items():
                stream.write(f'user_pref({json.dumps(name)}, {json.dumps(value)});\n')
        env = dict(os.environ, MOZ_HEADLESS='1', MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height))
        # Its own process group, so that closing it ends its content processes too.
        self.process = subprocess.Popen(
            ['firefox-esr', '--headless', '--marionette', '-no-remote', '-profile', self.profile, 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
            start_new_session=True)
        self._next_id = 0
        self._buffer = b''
        try:
            self.socket = socket.create_connection(('127.0.0.1', self._port(60)), timeout=60)
            self._receive()  # the greeting: the protocol's level
            self.command('WebDriver:NewSession', {'capabilities': {'alwaysMatch': {'acceptInsecureCerts': True}}})
        except BaseException:
            self.close()
            raise

    def _port(self, timeout):
        deadline = time.monotonic() + timeout
        path = os.path.join(self.profile, 'MarionetteActivePort')
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise MarionetteError(f'firefox-esr ended with {self.process.returncode} before it listened')
            try:
                with open(path, encoding='ascii') as stream:
                    text = stream.read().strip()
                if text:
                    return int(text)
            except (FileNotFoundError, ValueError):
                pass
            time.sleep(0.1)
        raise TimeoutError('firefox-esr wrote no Marionette port in time')

    # ---- the protocol
    def _receive(self):
        while True:
            length, colon, rest = self._buffer.partition(b':')
            if colon and len(rest) >= int(length):
                self._buffer = rest[int(length):]
                return json.loads(rest[:int(length)])
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise MarionetteError('firefox-esr closed its Marionette connection')
            self._buffer += chunk

    def command(self, name, params=None, timeout=60):
        self._next_id += 1
        data = json.dumps([0, self._next_id, name, params or {}]).encode()
        self.socket.settimeout(timeout)
        self.socket.sendall(str(len(data)).encode() + b':' + data)
        while True:
            kind, message_id, error, result = self._receive()
            if kind == 1 and message_id == self._next_id:
                if error:
                    raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
                return result

    def close(self):
        try:
            self.command('Marionette:Quit', {'flags': ['eForceQuit']}, timeout=10)
        except (OSError, MarionetteError, AttributeError, ValueError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        if getattr(self, 'socket', None):
            self.socket.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- the page
    def navigate(self, url):
        self.command('WebDriver:Navigate', {'url': url})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page."""
        return self.command('WebDriver:ExecuteScript', {'script': f'return ({expression});', 'args': []})['value']

    def wait_for(self, expression, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise TimeoutError(f'still not true after {timeout} s: {expression}')

    def keys(self, *strokes):
        """Keys typed one after another: a character, a WebDriver key such as ENTER, or a
        chord such as (CONTROL, 'a'), whose keys go down in order and up in reverse."""
        actions = []
        for stroke in strokes:
            chord = (stroke,) if isinstance(stroke, str) else stroke
            actions += [{'type': 'keyDown', 'value': key} for key in chord]
            actions += [{'type': 'keyUp', 'value': key} for key in reversed(chord)]
        self.command('WebDriver:PerformActions', {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': actions}]})
        self.command('WebDriver:ReleaseActions')


# WebDriver's codes for keys that type no character.
CONTROL = '\ue009'
ENTER = '\ue007'
