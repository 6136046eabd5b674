"""End-to-end harness: runs korvix.scr under Wine on a virtual X display.

Standard library only.  A *worker* owns one Xvfb display and one fresh Wine
prefix; tests of one worker run one after another, and workers run side by
side.  Each test gets a *Session* that tracks every process it starts and
ends them all (and the prefix's wineserver) when the test is over, pass or
fail, so no saver is ever left running.
"""

from __future__ import annotations

import contextlib
import itertools
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
DEFAULT_SAVER = REPO / "build" / "mingw" / "src" / "platform" / "win32" / "korvix.scr"
DEFAULT_HELPERS = REPO / "build" / "mingw" / "tests" / "e2e"
DEFAULT_PACKAGES = REPO / "build" / "mingw" / "packages"

SAVER_CAPTION = "Korvixｽｸﾘｰﾝｾｰﾊﾞ"
PREVIEW_CAPTION = "Korvixﾌﾟﾚﾋﾞｭｰ"
DESIGN_CAPTION = "Form1"
SETTINGS_CAPTION = "Korvixｽｸﾘｰﾝｾｰﾊﾞ1999：設定"
PASSWORD_CAPTION = "ﾊﾟｽﾜｰﾄﾞ設定"
PROPS_TITLE = "画面のﾌﾟﾛﾊﾟﾃｨ"
TWIPS_PER_PIXEL = 15  # Wine's default 96 dpi
HELPERS = ("probe.exe", "preview_host.exe", "launch.exe")

FONT_REPLACEMENTS = {
    "ＭＳ ゴシック": "IPAGothic",
    "ＭＳ Ｐゴシック": "IPAPGothic",
    "MS Gothic": "IPAGothic",
    "MS PGothic": "IPAPGothic",
    "MS UI Gothic": "IPAPGothic",
    "MS Shell Dlg": "IPAPGothic",
    "MS Shell Dlg 2": "IPAPGothic",
}


def write_font_replacements(path):
    """A .reg file for `wine regedit /S` that maps the system's Japanese face
    names to the IPA fonts, so the saver's texts render."""
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
    lines += [f'"{face}"="{target}"' for face, target in FONT_REPLACEMENTS.items()]
    Path(path).write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-16"))


class TestFailure(AssertionError):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def near(actual, expected, tolerance=1):
    return abs(actual - expected) <= tolerance


def px(twips):
    return twips / TWIPS_PER_PIXEL


def wait_for(ask, timeout, every=0.1, until=bool):
    """Asks `ask()` every `every` seconds until `until(answer)` holds or
    `timeout` seconds have passed, and returns the last answer.  It is asked
    at least once, and once more at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        answer = ask()
        if until(answer) or time.monotonic() >= deadline:
            return answer
        time.sleep(max(0.0, min(every, deadline - time.monotonic())))


# ---------------------------------------------------------------- registry

TESTS = []


def e2e(screen=(1024, 768), group=None, cost=10, monitors=(), fresh_prefix=False, randr=False,
        fonts_mapped=True):
    """Marks a test function; `screen` is the virtual display it needs, or
    `monitors` the (width, height) of each monitor of a desk of several
    (`randr`: a desk whose server keeps RandR);
    `cost` a rough run time in seconds used to balance the workers,
    `fresh_prefix` asks for a Wine prefix no other test has used, and
    `fonts_mapped=False` for one without the Japanese faces mapped to the
    IPA fonts, as a user's own Wine is."""

    def mark(function):
        function.e2e_screen = tuple(screen)
        function.e2e_monitors = tuple(tuple(m) for m in monitors)
        function.e2e_randr = randr
        function.e2e_group = group or function.__module__
        function.e2e_cost = cost
        function.e2e_fresh_prefix = fresh_prefix
        function.e2e_fonts_mapped = fonts_mapped
        TESTS.append(function)
        return function

    return mark


# ---------------------------------------------------------------- images


class Image:
    """An RGB screenshot, 8 bits per channel."""

    def __init__(self, width, height, data, taken_at, spread=0.0):
        self.width = width
        self.height = height
        self.data = data
        self.taken_at = taken_at
        # How long taking it took: the pixels were read some time within
        # taken_at +- spread / 2.
        self.spread = spread

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def is_dark(self, x, y, limit=40):
        return max(self.pixel(x, y)) <= limit

    def is_red(self, x, y):
        r, g, b = self.pixel(x, y)
        return r >= 150 and g <= 110 and b <= 110

    def lit_count(self, x0, y0, x1, y1, limit=40):
        """Pixels in [x0,x1) x [y0,y1) brighter than `limit`."""
        count = 0
        for y in range(max(0, y0), min(self.height, y1)):
            row = y * self.width * 3
            for x in range(max(0, x0), min(self.width, x1)):
                at = row + x * 3
                if max(self.data[at], self.data[at + 1], self.data[at + 2]) > limit:
                    count += 1
        return count

    def first_lit_row(self, x0, x1, y0, y1, limit=40, min_pixels=3):
        """Topmost row in [y0,y1) with at least `min_pixels` lit pixels in [x0,x1)."""
        for y in range(max(0, y0), min(self.height, y1)):
            if self.lit_count(x0, y, x1, y + 1, limit) >= min_pixels:
                return y
        return None

    def save_png(self, path):
        import struct
        import zlib

        raw = bytearray()
        stride = self.width * 3
        for y in range(self.height):
            raw.append(0)
            raw += self.data[y * stride:(y + 1) * stride]

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))
        Path(path).write_bytes(png)


# ---------------------------------------------------------------- display

_display_lock = threading.Lock()


def _start_x_server(command, log_dir, label, env=None):
    """Starts an X server on the first free display number; `command` makes
    its argument list from the display name.  Returns (process, number)."""
    with _display_lock:
        for number in range(70, 400):
            if (Path(f"/tmp/.X{number}-lock").exists()
                    or Path(f"/tmp/.X11-unix/X{number}").exists()):
                continue
            log = open(Path(log_dir) / f"{label}-{number}.log", "w")
            process = subprocess.Popen(command(f":{number}"), stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, env=env)
            socket = Path(f"/tmp/.X11-unix/X{number}")
            if wait_for(lambda: process.poll() is not None or socket.exists(), 10, every=0.05) \
                    and process.poll() is None:
                return process, number
            if process.poll() is None:
                process.kill()
                process.wait()
    raise RuntimeError(f"no free X display could be started for {label}")


def _stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Display:
    """An Xvfb server on a free display number.  With `monitors`, a list of
    (width, height), Wine runs on a nested Xephyr server instead whose
    Xinerama screens Wine reports as monitors side by side, the first one
    primary; RANDR is off, as Wine then sees one monitor only (`randr` keeps
    it on, for a client that reads the monitors' modes).  `width` and
    `height` are those of the whole virtual screen."""

    def __init__(self, width, height, log_dir, monitors=(), randr=False):
        self.monitors = tuple(tuple(m) for m in monitors)
        self.nested = None
        if self.monitors:
            width = sum(w for w, _ in self.monitors)
            height = max(h for _, h in self.monitors)
        self.width, self.height = width, height
        host_size = f"{width + 64}x{height + 64}x24" if self.monitors else f"{width}x{height}x24"
        self.process, self.number = _start_x_server(
            lambda name: ["Xvfb", name, "-screen", "0", host_size, "-nolisten", "tcp"], log_dir, "xvfb")
        self.name = f":{self.number}"
        self._wait_ready()
        if self.monitors:
            screens = [arg for w, h in self.monitors for arg in ("-screen", f"{w}x{h}")]
            host_env = self.env()
            try:
                self.nested, number = _start_x_server(
                    lambda name: ["Xephyr", name, *([] if randr else ["-extension", "RANDR"]), "+xinerama",
                                  *screens, "-nolisten", "tcp", "-noreset"], log_dir, "xephyr", env=host_env)
            except Exception:
                _stop(self.process)
                raise
            self.name = f":{number}"
            self._wait_ready()

    def _wait_ready(self):
        # Ready means a client can talk to it.
        wait_for(lambda: subprocess.run(["xdotool", "getmouselocation"], env=self.env(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0, 10)

    def fits(self, width, height, monitors):
        # A nested desk serves one test only: once a client has grabbed the
        # pointer on its second screen, Xephyr may go on clamping pointer
        # warps on the first screen to the second one's size.
        return not monitors and not self.monitors and (self.width, self.height) == (width, height)

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        return env

    def stop(self):
        _stop(self.nested)
        _stop(self.process)


# ---------------------------------------------------------------- worker


class DisplayWorker:
    """One lane of tests on one virtual display at a time: what the Wine
    worker and the native one share."""

    def __init__(self, name, helpers, artifacts, kind):
        self.name = name
        self.helpers = Path(helpers)
        self.artifacts = Path(artifacts)
        self.root = Path(tempfile.mkdtemp(prefix=f"korvix-{kind}-{name}-"))
        self.display = None

    def env(self):
        env = dict(os.environ)
        env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        if self.display:
            env["DISPLAY"] = self.display.name
        return env

    def run(self, args, timeout=60, **kwargs):
        return subprocess.run(args, env=self.env(), timeout=timeout, stdin=subprocess.DEVNULL, **kwargs)

    def setup(self):
        self.use_screen(1024, 768)

    def prepare_for(self, test):
        """Called by the runner before each test, inside the test's verdict."""

    def use_screen(self, width, height, monitors=(), randr=False):
        if self.display and self.display.fits(width, height, monitors) and not randr:
            return
        self.wineserver_kill()
        if self.display:
            self.display.stop()
            self.display = None
        self.display = Display(width, height, self.root, monitors, randr)

    def wineserver_kill(self):
        """Ends the lane's Wine, where it has one: before the display changes
        and after each test."""

    def teardown(self):
        try:
            self.wineserver_kill()
        finally:
            if self.display:
                self.display.stop()
            shutil.rmtree(self.root, ignore_errors=True)


class Worker(DisplayWorker):
    """A lane of korvix.scr's tests: a fresh Wine prefix beside the display."""

    def __init__(self, name, saver, helpers, artifacts, packages=DEFAULT_PACKAGES):
        super().__init__(name, helpers, artifacts, "e2e")
        self.saver = Path(saver)
        self.packages = Path(packages)
        self.prefix_used = False
        self.fonts_mapped = True
        self.prefix = self.root / "prefix"
        # The saver and helpers run from inside the prefix's C: drive, so the
        # paths Windows sees are short and stable.
        self.bin = self.prefix / "drive_c" / "korvix"

    def env(self):
        env = super().env()
        env.update({"WINEPREFIX": str(self.prefix), "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="})
        return env

    def setup(self):
        super().setup()
        self.prepare_prefix()

    def prepare_for(self, test):
        fonts_differ = self.fonts_mapped != test.e2e_fonts_mapped
        if fonts_differ or (test.e2e_fresh_prefix and self.prefix_used):
            self.renew_prefix(test.e2e_fonts_mapped)
        self.prefix_used = True

    def renew_prefix(self, fonts_mapped=True):
        """Replaces the prefix with a new one, for a test that needs one no
        other test has touched, or one with or without the font mapping."""
        self.wineserver_kill()
        shutil.rmtree(self.prefix, ignore_errors=True)
        self.prepare_prefix(fonts_mapped)

    def prepare_prefix(self, fonts_mapped=True):
        self.prefix_used = False
        self.fonts_mapped = fonts_mapped
        self.run(["wineboot", "--init"], timeout=180, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.run(["wineserver", "-w"], timeout=180)
        if fonts_mapped:
            reg = self.root / "fonts.reg"
            write_font_replacements(reg)
            self.run(["wine", "regedit", "/S", str(reg)], timeout=120,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.run(["wineserver", "-w"], timeout=120)
        self.bin.mkdir(parents=True, exist_ok=True)
        shutil.copy2(self.saver, self.bin / "korvix.scr")
        for helper in HELPERS:
            shutil.copy2(self.helpers / helper, self.bin / helper)

    def wineserver_kill(self):
        if self.prefix.exists():
            subprocess.run(["wineserver", "-k"], env=self.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            subprocess.run(["wineserver", "-w"], env=self.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)


# ---------------------------------------------------------------- session


class Process:
    """A process started by a test; ended by the session if still running."""

    def __init__(self, popen, label):
        self.popen = popen
        self.label = label

    def running(self):
        return self.popen.poll() is None

    def wait_end(self, timeout):
        try:
            self.popen.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.popen.poll() is None:
            try:
                os.killpg(self.popen.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                self.popen.kill()
            try:
                self.popen.wait(5)
            except subprocess.TimeoutExpired:
                pass


class Session:
    def __init__(self, worker, test_name):
        self.worker = worker
        self.test_name = test_name
        self.processes = []
        self.shots = []
        self.parts = []  # (status, name, reason) of checks reported one by one
        self.notes = []  # figures a test reports beside its verdict
        self.launches = 0

    @contextlib.contextmanager
    def part(self, name):
        """A named check inside a longer scenario: its failure is reported
        on its own line and the scenario goes on with the next part."""
        full = f"{self.test_name}.{name}"
        try:
            yield
        except Skip as skip:
            self.parts.append(("SKIP", full, str(skip)))
        except TestFailure as failure:
            self.parts.append(("FAIL", full, str(failure)))
        except subprocess.TimeoutExpired as error:
            self.parts.append(("FAIL", full, f"timed out: {error}"))
        else:
            self.parts.append(("PASS", full, ""))

    def note(self, text):
        """A figure or finding printed beside the test's verdict."""
        self.notes.append(text)

    # -- processes

    @property
    def screen(self):
        return self.worker.display.width, self.worker.display.height

    def windows_path(self, name):
        return "C:\\korvix\\" + name

    def start(self, args, label, stdout=subprocess.DEVNULL, cwd=None, env=None):
        """Starts a process in the lane's environment, with `env` over it."""
        popen = subprocess.Popen(args, env={**self.worker.env(), **(env or {})}, stdin=subprocess.DEVNULL,
                                 stdout=stdout, stderr=subprocess.DEVNULL, start_new_session=True, cwd=cwd)
        process = Process(popen, label)
        self.processes.append(process)
        return process

    def saver(self, *args, env=None):
        """Starts korvix.scr with the given argument words (and `env` over
        the lane's environment)."""
        return self.start(["wine", self.windows_path("korvix.scr"), *args], "korvix.scr " + " ".join(args),
                          cwd=str(self.worker.bin), env=env)

    def host(self, *options):
        """Starts preview_host.exe around the saver; read its events with next_event."""
        process = self.start(["wine", self.windows_path("preview_host.exe"), *options,
                              self.windows_path("korvix.scr")], "preview_host", stdout=subprocess.PIPE,
                             cwd=str(self.worker.bin))
        process.events = []
        process.lines = []

        def reader():
            for raw in process.popen.stdout:
                text = raw.decode("utf-8", "replace").strip()
                if text.startswith("{"):
                    try:
                        process.events.append(json.loads(text))
                    except json.JSONDecodeError:
                        process.lines.append(text)

        thread = threading.Thread(target=reader, daemon=True)
        thread.start()
        return process

    def next_event(self, process, name, timeout):
        """The host's first event called `name`, waiting up to `timeout` s
        for it; with 0, whether it has come so far.  None if not."""
        return wait_for(lambda: next((e for e in process.events if e.get("event") == name), None), timeout,
                        every=0.05)

    def launch(self, command_line, count=1, wait=0.0, program="korvix.scr"):
        """Starts `program` (in C:\\korvix unless a full Windows path)
        `count` times back to back with exactly this Windows command line
        (launch.exe), waits up to `wait` s for each to end, and returns
        launch.exe's events."""
        self.launches += 1
        program_path = program if ":\\" in program else self.windows_path(program)
        name = f"command-{self.launches}.txt"
        (self.worker.bin / name).write_bytes(command_line.encode("utf-16-le", "surrogatepass"))
        # A file, not a pipe: the programs started inherit launch.exe's
        # standard output and would hold a pipe open while they run.
        answer = self.worker.root / f"launch-{self.launches}.out"
        with open(answer, "wb") as out:
            self.worker.run(["wine", self.windows_path("launch.exe"), "--count", str(count), "--wait",
                             str(int(wait * 1000)), program_path, self.windows_path(name)],
                            timeout=60 + wait * count, stdout=out, stderr=subprocess.DEVNULL,
                            cwd=str(self.worker.bin))
        events = []
        for line in answer.read_text("utf-8", "replace").splitlines():
            if line.startswith("{"):
                events.append(json.loads(line))
        return events

    def saver_processes(self):
        """Unix pids of the prefix's korvix.scr processes, found by their
        environment and by the image they have mapped, not by their windows
        (Wine shows a process's Windows command line as its name)."""
        found = []
        prefix = f"WINEPREFIX={self.worker.prefix}".encode()
        image = str(self.worker.bin / "korvix.scr")
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if prefix not in (entry / "environ").read_bytes().split(b"\0"):
                    continue
                state = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0]
                mapped = image in (entry / "maps").read_text()
            except (OSError, IndexError):
                continue
            if mapped and state != "Z":
                found.append(int(entry.name))
        return found

    def process_of(self, image_name):
        """Unix pids of the prefix's processes that have `image_name` mapped."""
        image = str(self.worker.bin / image_name)
        prefix = f"WINEPREFIX={self.worker.prefix}".encode()
        found = []
        for entry in Path("/proc").iterdir():
            try:
                if entry.name.isdigit() and prefix in (entry / "environ").read_bytes().split(b"\0") \
                        and image in (entry / "maps").read_text():
                    found.append(int(entry.name))
            except OSError:
                continue
        return found

    def wait_no_saver(self, timeout=10):
        """True once no korvix.scr process is left in the prefix."""
        return wait_for(lambda: not self.saver_processes(), timeout)

    def resident_kb(self, pid):
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
        return None

    def cleanup(self):
        for process in self.processes:
            process.stop()
        self.worker.wineserver_kill()

    # -- probing

    def probe(self, *args, timeout=30):
        # Under load a probe now and then ends without a word; it is asked
        # once more before the test fails on it.
        for attempt in range(2):
            # Not stderr: a wineserver started on the way would hold a pipe open.
            result = self.worker.run(["wine", self.windows_path("probe.exe"), *args], timeout=timeout,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=str(self.worker.bin))
            text = result.stdout.decode("utf-8", "replace").strip().splitlines()
            for line in reversed(text):
                if line.startswith("{"):
                    return json.loads(line)
        raise TestFailure(f"probe {' '.join(args)} gave no answer (exit {result.returncode})")

    def windows(self, title=None, children=True, visible=True):
        args = ["list"]
        if children:
            args.append("--children")
        if visible:
            args.append("--visible")
        if title is not None:
            args += ["--title", title]
        return self.probe(*args)["windows"]

    def tree(self, hwnd):
        answer = self.probe("tree", "--hwnd", str(hwnd))
        return answer.get("window") if answer.get("exists") else None

    def x_windows(self, title):
        """X windows whose name is exactly `title` and that are mapped (fast)."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                                env=self.worker.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return [int(w) for w in result.stdout.split()]

    def wait_x_window(self, title, timeout=20):
        """Waits until a mapped X window with this title exists; returns the moment it was seen."""
        return wait_for(lambda: self.x_windows(title) and time.monotonic(), timeout, every=0.02) or None

    def wait_window(self, title, timeout=20, children=True):
        """Waits for a visible top-level window titled exactly `title`; returns its record."""
        found = wait_for(lambda: self.windows(title, children=children), timeout, every=0.2)
        return found[0] if found else None

    def wait_gone(self, title, timeout=10):
        return wait_for(lambda: not self.windows(title, children=False, visible=False), timeout, every=0.2)

    def require_window(self, title, timeout=20):
        window = self.wait_window(title, timeout)
        check(window is not None, f"no window titled {title!r} appeared within {timeout} s")
        return window

    def cursor(self):
        return self.probe("cursor")

    def registry(self, key, value):
        """One value of the 64-bit registry view: {"key", "exists", "value"}."""
        return self.probe("registry", "--key", key, "--value", value)

    def version_info(self, windows_path):
        return self.probe("version", "--file", windows_path)

    # -- X input and pictures

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.worker.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20, check=False)

    def place_pointer(self, x, y, timeout=5):
        """Moves the pointer to x, y and waits until Wine has seen it there.

        Wine learns the pointer position only from X events that reach one
        of its processes; after a fresh wineserver it assumes the screen
        centre.  The probe keeps a Wine process alive while the pointer moves,
        so the saver started next sees the same position as the X server."""
        moves = itertools.count()

        def move_and_ask():
            self.xdotool("mousemove", str(x + next(moves) % 2), str(y))
            self.xdotool("mousemove", str(x), str(y))
            return self.probe("cursor")["pos"]

        seen = wait_for(move_and_ask, timeout, every=0.2, until=lambda pos: pos == [x, y])
        if seen == [x, y]:
            return
        x_sees = subprocess.run(["xdotool", "getmouselocation"], env=self.worker.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=20).stdout.decode().strip()
        raise TestFailure(f"Wine did not see the pointer at {x},{y} (Wine saw {seen}, X {x_sees})")

    def key(self, key, title=None):
        """Types a key.  With no window manager X sends keys to the window
        under the pointer; with `title` that window gets the X focus first."""
        if title is not None:
            for xid in self.x_windows(title):
                self.xdotool("windowfocus", str(xid))
            time.sleep(0.2)
        self.xdotool("key", key)

    def screenshot(self, keep=None):
        width, height = self.screen
        taken_before = time.monotonic()
        result = subprocess.run(["import", "-display", self.worker.display.name, "-window", "root", "-depth", "8",
                                 "rgb:-"], env=self.worker.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=30)
        taken_after = time.monotonic()
        data = result.stdout
        check(len(data) == width * height * 3, f"screenshot has {len(data)} bytes, not {width}x{height}x3")
        image = Image(width, height, data, (taken_before + taken_after) / 2, taken_after - taken_before)
        return self.kept(image, keep)

    def kept(self, image, name=None):
        """`image`, kept among the last 40 screenshots for the artifacts."""
        self.shots.append((name or f"shot{len(self.shots):02d}", image))
        if len(self.shots) > 40:
            self.shots.pop(0)
        return image

    def save_artifacts(self):
        target = self.worker.artifacts / self.test_name
        target.mkdir(parents=True, exist_ok=True)
        for name, image in self.shots[-6:]:
            image.save_png(target / f"{name}.png")
        try:
            final = self.screenshot("final")
            final.save_png(target / "final.png")
        except Exception:  # the display may be gone; artifacts are best effort
            pass
        return target


# ---------------------------------------------------------------- helpers for tests


class ProgramSession(Session):
    """A session of the native program, on X11 or on Wayland: korvix runs
    as itself, without Wine, and its standard error is kept."""

    def start_native(self, args, label, env=None, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        """Starts a process; its stderr is kept for the checks of messages."""
        run_env = self.worker.env()
        run_env.update(env or {})
        log = open(self.worker.root / f"stderr-{self.test_name}-{len(self.processes)}.log", "w+b")
        popen = subprocess.Popen(args, env=run_env, stdin=stdin, stdout=stdout, stderr=log,
                                 start_new_session=True)
        process = Process(popen, label)
        process.stderr_log = log
        self.processes.append(process)
        return process

    def saver(self, *args, env=None):
        """Starts the native korvix with these argument words."""
        return self.start_native([str(self.worker.program), *args], "korvix " + " ".join(args), env=env)

    @staticmethod
    def stderr_of(process):
        process.stderr_log.flush()
        process.stderr_log.seek(0)
        return process.stderr_log.read().decode("utf-8", "replace")


def as_nobody():
    """The command prefix that runs a program as nobody when we are root
    (sway and XScreenSaver refuse root); empty for anyone else."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def running(program, runtime=None):
    """Processes running `program`, by their command lines; with `runtime`,
    only those whose XDG_RUNTIME_DIR is that folder (on that compositor)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command_line = (entry / "cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if not command_line or command_line[0] != str(program).encode():
            continue
        if runtime is not None:
            try:
                environment = (entry / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if f"XDG_RUNTIME_DIR={runtime}".encode() not in environment:
                continue
        found.append(int(entry.name))
    return found


def children_by_class(window, cls):
    return [c for c in window.get("children", []) if c["class"].lower() == cls.lower()]


def size_of(pos):
    return pos[2] - pos[0], pos[3] - pos[1]


def describe(window):
    return (f"{window.get('title')!r} class {window.get('class')} rect {window.get('rect')} "
            f"client {window.get('client')}")


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)
