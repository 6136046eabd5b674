"""End-to-end harness of korvix on Wayland: a headless sway of its own per
test, on its own socket in a private runtime folder, screenshots by grim,
keys by wtype, pointer moves by the virtual_pointer helper. Builds on the
other suites' harness (sessions, images, checks).

Sway refuses to run as root: as root it runs as nobody, in a runtime
folder nobody owns. The saver and the tools run as the caller; root may
use nobody's socket.
"""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

import harness  # noqa: E402
from harness import (Image, Process, ProgramSession, Session, Skip, TestFailure, as_nobody, check,  # noqa: E402,F401
                     e2e, running, wait_for)

DEFAULT_PROGRAM = harness.REPO / "build" / "x11" / "src" / "app" / "korvix"
DEFAULT_HELPERS = harness.REPO / "build" / "x11" / "tests" / "e2e" / "wayland"
# The desk's own colour where no surface of ours lies: not black, so a
# missing or late surface shows.
BACKGROUND = (0x20, 0x40, 0x80)
# How long wtype waits with its new keyboard before the key (see key()).
KEY_PAUSE_S = 0.2


def read_ppm(data):
    """(width, height, rgb bytes) of a binary PPM."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    check(fields[0] == b"P6" and fields[3] == b"255", f"grim wrote no 8-bit PPM ({fields})")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    check(len(pixels) == width * height * 3, "the screenshot is cut short")
    return width, height, pixels


class Compositor:
    """A headless sway with one output of `width` x `height`."""

    def __init__(self, root, width, height):
        self.runtime = Path(tempfile.mkdtemp(prefix="korvix-wl-", dir=root))
        os.chmod(self.runtime, 0o700)
        config = self.runtime / "config"
        config.write_text(
            "xwayland disable\n"
            "output * bg #{:02x}{:02x}{:02x} solid_color\n".format(*BACKGROUND)
            + f"output HEADLESS-1 mode {width}x{height}@60Hz pos 0 0\n")
        if os.geteuid() == 0:
            shutil.chown(self.runtime, "nobody", "nogroup")
            shutil.chown(config, "nobody", "nogroup")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.runtime),
               "XDG_RUNTIME_DIR": str(self.runtime), "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": "1"}
        self.log = open(Path(root) / f"sway-{self.runtime.name}.log", "w")
        self.process = subprocess.Popen([*as_nobody(), "sway", "-c", str(config)], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        self.socket = None
        self.ipc = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and self.process.poll() is None:
            sockets = sorted(p.name for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock"))
            ipcs = sorted(self.runtime.glob("sway-ipc.*.sock"))
            if sockets and ipcs:
                self.socket, self.ipc = sockets[0], str(ipcs[0])
                if self.output_named("HEADLESS-1", width, height):
                    return
            time.sleep(0.05)
        self.stop()
        raise RuntimeError(f"sway did not start: {Path(self.log.name).read_text()[-800:]}")

    def env(self):
        return {"XDG_RUNTIME_DIR": str(self.runtime), "WAYLAND_DISPLAY": self.socket, "SWAYSOCK": self.ipc}

    def swaymsg(self, *args):
        result = subprocess.run(["swaymsg", "-s", self.ipc, *args], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=20)
        return result.stdout.decode("utf-8", "replace")

    def outputs(self):
        try:
            return json.loads(self.swaymsg("-t", "get_outputs", "-r"))
        except (json.JSONDecodeError, subprocess.TimeoutExpired):
            return []

    def output_named(self, name, width=None, height=None):
        for output in self.outputs():
            rect = output.get("rect", {})
            if output["name"] == name and (width is None or (rect.get("width"), rect.get("height")) == (width, height)):
                return output
        return None

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class WaylandWorker:
    """One lane of tests; each test gets a compositor of its own."""

    def __init__(self, name, program, helpers, artifacts):
        self.name = name
        self.program = Path(program)
        self.helpers = Path(helpers)
        self.artifacts = Path(artifacts)
        self.root = Path(tempfile.mkdtemp(prefix=f"korvix-wayland-{name}-"))
        os.chmod(self.root, 0o711)  # nobody passes through to its runtime folder
        self.compositor = None

    def env(self):
        env = dict(os.environ)
        env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        for name in ("DISPLAY", "XSCREENSAVER_WINDOW", "WAYLAND_SOCKET"):
            env.pop(name, None)
        if self.compositor:
            env.update(self.compositor.env())
        return env

    def run(self, args, timeout=60, **kwargs):
        return subprocess.run(args, env=self.env(), timeout=timeout, stdin=subprocess.DEVNULL, **kwargs)

    def setup(self):
        """Nothing before the first test: each starts its own compositor."""

    def use_screen(self, width, height, monitors=()):
        self.screen = (width, height)

    def prepare_for(self, test):
        self.start_compositor(*test.e2e_screen)

    def start_compositor(self, width, height):
        self.stop_compositor()
        self.compositor = Compositor(self.root, width, height)

    def stop_compositor(self):
        if self.compositor:
            self.compositor.stop()
            self.compositor = None

    def wineserver_kill(self):
        """No Wine here; the session's cleanup calls this all the same."""

    def teardown(self):
        self.stop_compositor()
        shutil.rmtree(self.root, ignore_errors=True)


class WaylandSession(ProgramSession):
    @property
    def screen(self):
        output = self.compositor.output_named("HEADLESS-1")
        return output["rect"]["width"], output["rect"]["height"]

    @property
    def compositor(self):
        return self.worker.compositor

    def screenshot(self, keep=None, output="HEADLESS-1"):
        taken_before = time.monotonic()
        result = self.worker.run(["grim", "-t", "ppm", *(["-o", output] if output else []), "-"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        taken_after = time.monotonic()
        check(result.returncode == 0, f"grim failed: {result.stderr.decode()[-300:]}")
        width, height, pixels = read_ppm(result.stdout)
        image = Image(width, height, pixels, (taken_before + taken_after) / 2)
        self.shots.append((keep or f"shot{len(self.shots):02d}", image))
        if len(self.shots) > 40:
            self.shots.pop(0)
        return image

    def key(self, key="a"):
        """Types `key` through a virtual keyboard. The headless seat has no
        keyboard until wtype makes one, and a client asks for it only once
        the seat says so: the key waits a little for that. Returns about
        when the key went."""
        started = time.monotonic()
        result = self.worker.run(["wtype", "-s", str(round(1000 * KEY_PAUSE_S)), key], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=20)
        check(result.returncode == 0, f"wtype failed: {result.stdout.decode()[-300:]}")
        return started + KEY_PAUSE_S

    def pointer(self, *commands):
        """virtual_pointer's commands: 'move DX DY', 'button', 'warp X Y'."""
        words = [str(w) for command in commands for w in command.split()]
        result = self.worker.run([str(self.worker.helpers / "virtual_pointer"), *words],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
        check(result.returncode == 0, f"virtual_pointer failed: {result.stdout.decode()[-300:]}")

    def warp(self, x, y):
        """The cursor to (x, y) on the desk, through sway's own seat."""
        self.compositor.swaymsg("seat", "*", "cursor", "set", str(x), str(y))

    def wait_race_shown(self, timeout=10, output="HEADLESS-1"):
        """Waits until the output shows the race window (black with the
        tower's text); returns the moment it was first seen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shot = self.screenshot(output=output)
            if race_shown(shot):
                return shot.taken_at
            time.sleep(0.05)
        raise TestFailure(f"the race did not show on {output} within {timeout} s")

    def cleanup(self):
        super().cleanup()
        self.worker.stop_compositor()


def failure_message(s, saver, after):
    """Checks that the saver ended with status 1 within 5 s `after` what
    the test did; returns what it wrote on standard error."""
    check(saver.wait_end(5), f"the saver kept running {after}")
    check(saver.popen.returncode == 1, f"status {saver.popen.returncode}, expected 1")
    return s.stderr_of(saver)


def black_share(image, step=7):
    """The share of sampled pixels that are black."""
    total = black = 0
    for y in range(0, image.height, step):
        for x in range(0, image.width, step):
            total += 1
            black += max(image.pixel(x, y)) <= 8
    return black / total


def background_share(image, step=7):
    total = hits = 0
    for y in range(0, image.height, step):
        for x in range(0, image.width, step):
            total += 1
            r, g, b = image.pixel(x, y)
            hits += abs(r - BACKGROUND[0]) + abs(g - BACKGROUND[1]) + abs(b - BACKGROUND[2]) <= 12
    return hits / total


class TestCompositor:
    """tests/e2e/wayland/test_compositor: two outputs (TEST-1 800x600 and
    TEST-2 640x480), commands on its standard input, what clients did as
    lines on its standard output."""

    def __init__(self, session, *args):
        self.runtime = Path(tempfile.mkdtemp(prefix="korvix-wl-test-", dir=session.worker.root))
        os.chmod(self.runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime))
        self.process = subprocess.Popen([str(session.worker.helpers / "test_compositor"), *args], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        session.processes.append(Process(self.process, "test_compositor"))
        self.lines = []
        self._lock = threading.Lock()
        first = self.process.stdout.readline().decode().split()
        check(first[:1] == ["ready"], f"test_compositor did not start ({first})")
        self.socket = first[1]
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self._lock:
                self.lines.append(line.decode().strip())

    def env(self):
        return {"XDG_RUNTIME_DIR": str(self.runtime), "WAYLAND_DISPLAY": self.socket}

    def command(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def wait_line(self, line, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self._lock:
                if line in self.lines:
                    return True
            time.sleep(0.02)
        return False

    def seen(self):
        with self._lock:
            return list(self.lines)


class OtherDesk:
    """A compositor other than sway, for one test: started as nobody in a
    runtime folder nobody owns, on a socket of its own, ended with the
    session."""

    def __init__(self, session, kind, command, env=None):
        self.runtime = Path(tempfile.mkdtemp(prefix=f"korvix-{kind}-", dir=session.worker.root))
        self.socket = f"wayland-korvix-{kind}"
        if os.geteuid() == 0:
            shutil.chown(self.runtime, "nobody", "nogroup")
        os.chmod(self.runtime, 0o700)
        self.base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.runtime),
                         "XDG_RUNTIME_DIR": str(self.runtime), **(env or {})}
        self.log = open(Path(session.worker.root) / f"{kind}-{self.runtime.name}.log", "w")
        self.process = subprocess.Popen([*as_nobody(), *command(self)], env=self.base_env, stdout=self.log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        start_new_session=True, cwd=str(self.runtime))
        self.handle = Process(self.process, kind)
        session.processes.append(self.handle)
        check(wait_for(lambda: (self.runtime / self.socket).exists() or self.process.poll() is not None, 20,
                       every=0.1) and self.process.poll() is None,
              f"{kind} did not start: {Path(self.log.name).read_text()[-600:]}")

    def env(self):
        return {"XDG_RUNTIME_DIR": str(self.runtime), "WAYLAND_DISPLAY": self.socket}

    def stop(self):
        self.handle.stop()


class KWinDesk(OtherDesk):
    """KDE Plasma's compositor on a virtual output of `width` x `height`
    logical pixels at `scale`, in a D-Bus session of its own. Its binary
    has file capabilities that cannot be used here: a copy runs, keeping the
    name its platform plugin checks."""

    OUTPUT = "Virtual-0"
    # What KWin says as it grants or refuses its restricted interfaces.
    GRANT_LOG = "kwin_core.debug=true;KWIN_UTILS.debug=true"

    def __init__(self, session, width, height, scale=None, fake_input=False):
        """With `fake_input`, the fake_input helper may type on this desk
        (see inject())."""
        helper = session.worker.helpers / "fake_input"
        if fake_input and not helper.exists():
            raise Skip("no fake_input helper: the build found no plasma-wayland-protocols")
        self.fake_input = None

        def command(desk):
            binary = desk.runtime / "bin" / "kwin_wayland"
            binary.parent.mkdir()
            shutil.copy("/usr/bin/kwin_wayland", binary)
            if fake_input:
                self.fake_input = binary.parent / "fake_input"
                shutil.copy(helper, self.fake_input)
                self._grant_fake_input(desk.runtime, self.fake_input)
            if os.geteuid() == 0:
                for path in [binary.parent, *binary.parent.iterdir(), *desk.runtime.glob(".local/**/*"),
                             *desk.runtime.glob(".local")]:
                    shutil.chown(path, "nobody", "nogroup")
            return ["dbus-run-session", "--", str(binary), "--virtual", "--socket", desk.socket,
                    "--width", str(width), "--height", str(height), "--no-lockscreen",
                    *(["--scale", str(scale)] if scale else [])]

        super().__init__(session, "kwin", command,
                         {"QT_QPA_PLATFORM": "offscreen", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                          **({"QT_LOGGING_RULES": self.GRANT_LOG} if fake_input else {})})
        self.session = session
        check(wait_for(self._screenshot_works, 20, every=0.2), "KWin takes no screenshot")

    @staticmethod
    def _grant_fake_input(home, program):
        """KWin offers org_kde_kwin_fake_input (and its other restricted
        interfaces) only to a client whose executable a desktop file names
        in Exec, with the interface in X-KDE-Wayland-Interfaces, and whose
        /proc/PID/exe still hashes as that file does; to any other client
        the global is not even announced. KWin finds the file in its own
        data folder, $HOME/.local/share, through the KService cache that it
        builds there itself."""
        applications = home / ".local" / "share" / "applications"
        applications.mkdir(parents=True)
        (applications / "korvix-test-fake-input.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=korvix test input\nNoDisplay=true\n"
            f"Exec={program}\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n")

    def inject(self, *words, once=None):
        """Runs fake_input with `words` ('key CODE', 'button', 'sleep MS'),
        as KWin's user: KWin must read the client's /proc/PID/exe to trust
        it. With `once`, fake_input connects first, so that the devices it
        brings join KWin's seat, and sends only once `once()` holds (within
        10 s). Returns the moments (time.monotonic) its keys and buttons
        went."""
        check(self.fake_input is not None, "this KWin was started without fake input")
        process = subprocess.Popen([*as_nobody(), str(self.fake_input), *(["wait"] if once else []), *words],
                                   env={"PATH": "/usr/bin:/bin", **self.env()}, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            ready = once is None or wait_for(lambda: process.poll() is not None or once(), 10, every=0.01)
            if process.poll() is None and not ready:
                raise TestFailure("what the input waits for did not come within 10 s")
            out, err = process.communicate(b"\n", timeout=20)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if process.returncode != 0:
            said = [line for line in Path(self.log.name).read_text(errors="replace").splitlines()
                    if "org_kde_kwin_fake_input" in line or "trust" in line or "identify" in line
                    or "desktop file" in line]
            raise TestFailure(f"fake_input failed: {err.decode()[-300:]!r}; KWin said {said[-4:]}")
        return [float(line.split(" at ")[1]) for line in out.decode().splitlines() if " at " in line]

    def _bus(self):
        """KWin's session bus, from its environment."""
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if Path(os.readlink(entry / "exe")).name != "kwin_wayland":
                    continue
                environ = (entry / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if f"XDG_RUNTIME_DIR={self.runtime}".encode() in environ:
                for item in environ:
                    if item.startswith(b"DBUS_SESSION_BUS_ADDRESS="):
                        return item.split(b"=", 1)[1].decode()
        return None

    def _screenshot_works(self):
        try:
            self.screenshot(keep="start")
            return True
        except TestFailure:
            return False

    def screenshot(self, keep=None):
        bus = self._bus()
        check(bus is not None, "KWin's session bus is not known")
        result = subprocess.run([*as_nobody(), "env", f"DBUS_SESSION_BUS_ADDRESS={bus}", "/usr/bin/python3",
                                 str(HERE / "kwin_screenshot.py"), self.OUTPUT], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=30)
        check(result.returncode == 0 and result.stdout.startswith(b"P6"),
              f"KWin's screenshot failed: {result.stderr.decode()[-300:]}")
        width, height, pixels = read_ppm(result.stdout)
        image = Image(width, height, pixels, time.monotonic())
        self.session.shots.append((keep or f"kwin{len(self.session.shots):02d}", image))
        return image


class WestonDesk(OtherDesk):
    """Weston: no layer shell, so the saver's full-screen fallback on a real
    compositor. Its headless backend, or with `x_display` its window on that
    X display, where xdotool's keys reach it."""

    def __init__(self, session, width, height, x_display=None):
        backend = "x11-backend.so" if x_display else "headless-backend.so"
        super().__init__(session, "weston", lambda desk: [
            "weston", f"--backend={backend}", f"--socket={desk.socket}", f"--width={width}",
            f"--height={height}", "--idle-time=0"], {"DISPLAY": x_display} if x_display else None)


def start_xvfb(session, width, height):
    """A virtual X display of the session's own; its name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    session.processes.append(Process(server, "Xvfb"))
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        check(chunk, "Xvfb did not start")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


def buffer_facts(stderr):
    """What the saver's WAYLAND_DEBUG=client log says of its buffers: the
    sizes of those it made, its buffer scales, its viewport destinations
    and its commits."""
    return {"sizes": set(re.findall(r"create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+)", stderr)),
            "scales": set(re.findall(r"set_buffer_scale\((\d+)\)", stderr)),
            "destinations": set(re.findall(r"set_destination\((-?\d+), (-?\d+)\)", stderr)),
            "commits": len(re.findall(r"-> wl_surface@\d+\.commit\(\)", stderr))}


def race_shown(shot):
    """Black, with the tower's text where the race window has it."""
    return black_share(shot) > 0.9 and shot.lit_count(20, 60, 240, 345) > 500
