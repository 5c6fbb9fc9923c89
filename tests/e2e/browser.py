"""Debian's headless Chromium, driven through the DevTools protocol on a pipe, for the
tests of the page that darvelo --html writes: it opens a page from a file, and tells
how long the opening took, what the page logged as an error, what it asked of the
network and which dialogs it opened; it evaluates scripts in the page and takes
screenshots and prints.

The protocol's messages are JSON texts ended by a NUL byte: the browser reads them on
its descriptor 3 and writes on its descriptor 4."""

import base64
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

CHROMIUM = shutil.which("chromium")
MISSING = "" if CHROMIUM else "no chromium here (tools/needs.sh installs it)"
# Where the screenshots of a test run go: DARVELO_SCREENSHOTS, else a scratch folder.
SCREENSHOTS = Path(os.environ.get("DARVELO_SCREENSHOTS") or
                   Path(tempfile.gettempdir()) / "darvelo-screenshots")
VIEWPORT = {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False}
TIMEOUT = 60


class Visit:
    """What one opening of a page gave."""

    def __init__(self, url: str, seconds: float):
        self.url = url
        self.seconds = seconds       # from the navigation to the page laid out after its load
        self.errors = []             # console errors, uncaught exceptions, refused loads
        self.requests = []           # the URL of every request but the page's own
        self.dialogs = []            # alert, confirm and prompt texts


class Browser:
    """One headless Chromium with one tab; close() ends it."""

    def __init__(self):
        if not CHROMIUM:
            raise unittest.SkipTest(MISSING)
        self.profile = tempfile.mkdtemp(prefix="darvelo-chromium-")
        to_browser, self._commands = os.pipe()
        self._replies, from_browser = os.pipe()

        def descriptors():
            # Out of the way first: either end may itself be descriptor 3 or 4.
            reading = fcntl.fcntl(to_browser, fcntl.F_DUPFD, 10)
            writing = fcntl.fcntl(from_browser, fcntl.F_DUPFD, 10)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen(
            [CHROMIUM, "--headless", "--remote-debugging-pipe", "--no-sandbox",
             "--disable-gpu", "--no-first-run", "--no-default-browser-check",
             "--disable-extensions", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--mute-audio",
             f"--user-data-dir={self.profile}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=descriptors, pass_fds=(3, 4))
        os.close(to_browser)
        os.close(from_browser)
        self._buffer = b""
        self._next_id = 0
        self._events = []
        self.visit = None
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable", session=self.session)
        self.call("Emulation.setDeviceMetricsOverride", VIEWPORT, session=self.session)

    def close(self):
        try:
            self.call("Browser.close")
        except (OSError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._commands)
        os.close(self._replies)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self) -> dict:
        while b"\0" not in self._buffer:
            chunk = os.read(self._replies, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method: str, params=None, session=None) -> dict:
        """Send a command and return its result; events that come before it are noted."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._message()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self._note(reply)

    def _note(self, event: dict):
        method, params = event.get("method"), event.get("params", {})
        self._events.append((method, params))
        if self.visit is None:
            return
        if method == "Runtime.exceptionThrown":
            self.visit.errors.append(params["exceptionDetails"].get("text", "exception"))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
            self.visit.errors.append(" ".join(str(a.get("value", a.get("description")))
                                              for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            self.visit.errors.append(params["entry"]["text"])
        elif method == "Network.requestWillBeSent" and params["request"]["url"] != self.visit.url:
            self.visit.requests.append(params["request"]["url"])
        elif method == "Page.javascriptDialogOpening":
            self.visit.dialogs.append(params["message"])
            self.call("Page.handleJavaScriptDialog", {"accept": True}, session=self.session)

    def _wait_for_load(self, url: str):
        """Wait for the main frame's navigation to `url`, then for the load after it."""
        deadline = time.monotonic() + TIMEOUT
        navigated = False
        seen = 0
        while True:
            for method, params in self._events[seen:]:
                if method == "Page.frameNavigated" and not params["frame"].get("parentId"):
                    navigated = params["frame"]["url"] == url
                elif method == "Page.loadEventFired" and navigated:
                    return
            seen = len(self._events)
            if time.monotonic() > deadline:
                raise RuntimeError(f"{url} did not load within {TIMEOUT} s")
            self._note(self._message())

    def open(self, path: Path, scripts=True, dark=False) -> Visit:
        """Open the page of a file, with scripts on or off and in the light or the dark
        setting, and wait for its load and the frame after it."""
        self.call("Emulation.setScriptExecutionDisabled", {"value": not scripts},
                  session=self.session)
        self.call("Emulation.setEmulatedMedia",
                  {"features": [{"name": "prefers-color-scheme",
                                 "value": "dark" if dark else "light"}]},
                  session=self.session)
        url = path.resolve().as_uri()
        self.visit = Visit(url, 0.0)
        self._events = []
        started = time.monotonic()
        self.call("Page.navigate", {"url": url}, session=self.session)
        self._wait_for_load(url)
        # The page laid out (the animation frames stay still while scripts are off).
        self.call("Runtime.evaluate", {"expression": "document.body.offsetHeight"},
                  session=self.session)
        self.visit.seconds = time.monotonic() - started
        return self.visit

    def evaluate(self, expression: str):
        """The value of a script run in the page, even with the page's scripts off."""
        result = self.call("Runtime.evaluate", {"expression": expression,
                                                "returnByValue": True, "awaitPromise": True},
                           session=self.session)
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, name: str) -> Path:
        """A PNG of the viewport, kept under SCREENSHOTS as `name`."""
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        data = self.call("Page.captureScreenshot", {"format": "png"}, session=self.session)
        path = SCREENSHOTS / name
        path.write_bytes(base64.b64decode(data["data"]))
        return path

    def print_pdf(self) -> bytes:
        """The page printed as the page's own @page rule asks."""
        data = self.call("Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True},
                         session=self.session)
        return base64.b64decode(data["data"])
