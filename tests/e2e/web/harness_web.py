"""End-to-end harness of korvix.html: one headless Chromium per lane,
driven over the DevTools protocol on a pipe (no websocket, no package),
each test in a page of its own. Screenshots are the page as Chromium
composites it; keys and the mouse are Chromium's own input events. Builds
on the other suites' harness (sessions, images, checks).
"""

from __future__ import annotations

import base64
import fcntl
import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

import harness  # noqa: E402
from harness import Image, Session, TestFailure, check, e2e, wait_for  # noqa: E402,F401

DEFAULT_PAGE = harness.REPO / "build" / "web" / "src" / "platform" / "web" / "korvix.html"
BROWSER = "chromium-headless-shell"


class DevTools:
    """Chromium with its DevTools protocol on the pipe of fds 3 (its input)
    and 4 (its output): messages of JSON, each ended by a NUL byte."""

    def __init__(self, profile, log):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # Above 4, so that moving them onto 3 and 4 never closes one of them.
        to_browser_r, from_browser_w = (self._above_four(fd) for fd in (to_browser_r, from_browser_w))
        flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
                 f"--user-data-dir={profile}"]
        # Chromium's sandbox cannot start as root; only then is it turned off.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        wrapper = f'exec "$0" "$@" 3<&{to_browser_r} 4>&{from_browser_w} {to_browser_r}<&- {from_browser_w}>&-'
        self.process = subprocess.Popen(["bash", "-c", wrapper, BROWSER, *flags, "about:blank"],
                                        pass_fds=(to_browser_r, from_browser_w), stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=log, start_new_session=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._ids = itertools.count(1)
        self._lock = threading.Lock()
        self._answers = {}
        self._answered = threading.Condition(self._lock)
        threading.Thread(target=self._read, daemon=True).start()

    @staticmethod
    def _above_four(fd):
        moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
        os.close(fd)
        return moved

    def _read(self):
        pending = b""
        with os.fdopen(self._from_browser, "rb", buffering=0) as stream:
            while True:
                chunk = stream.read(1 << 16)
                if not chunk:
                    break
                pending += chunk
                *messages, pending = pending.split(b"\0")
                for raw in messages:
                    message = json.loads(raw)
                    if "id" in message:
                        with self._lock:
                            self._answers[message["id"]] = message
                            self._answered.notify_all()
        with self._lock:
            self._answers[None] = "closed"
            self._answered.notify_all()

    def call(self, method, session=None, timeout=30, **params):
        """The result of one command; a TestFailure on an error or no answer."""
        ident = next(self._ids)
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        with self._lock:
            answered = self._answered.wait_for(lambda: ident in self._answers or None in self._answers, timeout)
            answer = self._answers.pop(ident, None)
        check(answered and answer is not None, f"Chromium gave no answer to {method}")
        check("error" not in answer, f"{method}: {answer.get('error')}")
        return answer["result"]

    def stop(self):
        """Closes the browser; failing that, ends its process group (its
        own session: the browser and the helpers it started)."""
        try:
            self.call("Browser.close", timeout=5)
        except (TestFailure, OSError):
            pass
        try:
            os.close(self._to_browser)
        except OSError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)


class WebWorker:
    """One lane: one Chromium for all its tests, each test in a new page."""

    def __init__(self, name, page, artifacts):
        self.name = name
        self.page = Path(page)
        self.artifacts = Path(artifacts)
        self.root = Path(tempfile.mkdtemp(prefix=f"korvix-web-{name}-"))
        self.size = (1024, 768)
        self.browser = None

    def setup(self):
        self.log = open(self.root / "chromium.log", "w+b")
        self.browser = DevTools(self.root / "profile", self.log)
        self.browser.call("Target.getTargets")

    def use_screen(self, width, height, monitors=()):
        self.size = (width, height)

    def prepare_for(self, test):
        """Nothing: every test opens a page of its own."""

    def teardown(self):
        if self.browser:
            self.browser.stop()
        shutil.rmtree(self.root, ignore_errors=True)


class WebSession(Session):
    """One test's page."""

    def __init__(self, worker, test_name):
        super().__init__(worker, test_name)
        self.browser = worker.browser
        self.target = None
        self.session = None
        self.size = worker.size

    @property
    def screen(self):
        return self.size

    def resize(self, width, height):
        """Gives the open page another size, as a resized browser window does."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)
        self.size = (width, height)

    def open_page(self):
        """Opens korvix.html at the lane's size; returns about when its race
        window was shown (the page took the race's caption)."""
        width, height = self.screen
        self.target = self.browser.call("Target.createTarget", url=self.worker.page.as_uri(), width=width,
                                        height=height)["targetId"]
        self.session = self.browser.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]
        check(wait_for(lambda: self.evaluate("document.title") == harness.SAVER_CAPTION, 20, every=0.05),
              f"the page never took the race's caption (its title: {self.evaluate('document.title')!r})")
        return time.monotonic()

    def call(self, method, **params):
        return self.browser.call(method, session=self.session, **params)

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def ended(self):
        return self.evaluate("document.body.classList.contains('ended')")

    def screenshot(self, keep=None):
        width, height = self.screen
        taken_before = time.monotonic()
        png = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        taken_after = time.monotonic()
        rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout
        check(len(rgb) == width * height * 3, f"the screenshot has {len(rgb)} bytes, not {width}x{height}x3")
        return self.kept(Image(width, height, rgb, (taken_before + taken_after) / 2), keep)

    def key(self, key="a", code=65):
        """A key pressed and released, as a keyboard types it."""
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=f"Key{key.upper()}",
                      windowsVirtualKeyCode=code, **({"text": key} if kind == "keyDown" else {}))

    def mouse(self, kind, x, y, button="none"):
        """kind: mouseMoved, mousePressed or mouseReleased, at page pixels."""
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                  clickCount=1 if kind != "mouseMoved" else 0)

    def cleanup(self):
        if self.target:
            try:
                self.browser.call("Target.closeTarget", targetId=self.target)
            except TestFailure:
                pass
