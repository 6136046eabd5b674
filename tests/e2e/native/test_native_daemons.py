"""The saver daemons users run, each starting korvix its own way:
XScreenSaver on a desk of two monitors (one race inside each of its
windows), MATE's screensaver (as nobody, in a D-Bus session of its own,
finding korvix by its .desktop file) and xautolock (korvix as its locker,
full screen). Each ends korvix again and leaves none running."""

import os
import shutil
import subprocess
import time
from pathlib import Path

from harness_native import SAVER_CAPTION, Skip, as_nobody, check, e2e, running, wait_for
from test_native_xscreensaver import as_daemon_user, command, daemon_home

DESK = ((1024, 768), (800, 600))
FIRST_LIGHT = (819 + 20, 50 + 20)  # the first start light's centre at 1024 px wide
# Where Debian's package puts the program, and so where its .desktop file
# points; MATE's screensaver runs hacks from its hack folders only.
HACK_DIR = "/usr/libexec/xscreensaver"


def red(image, x, y):
    r, g, b = image.pixel(x, y)
    return r >= 120 and r >= g + 50 and r >= b + 50


def race_windows(s):
    found = []
    pending = [s.root()]
    while pending:
        window = pending.pop()
        if window["name"] == SAVER_CAPTION and window["viewable"]:
            found.append(window)
        pending.extend(window["children"])
    return found


def under_xscreensaver_on_two_monitors(s):
    check(shutil.which("xscreensaver"), "xscreensaver is not installed (scripts/setup-deps installs it)")
    home, program = daemon_home(s)
    prefix = as_daemon_user(s, home)
    daemon = s.start_native([*prefix, "env", f"HOME={home}", "xscreensaver", "-no-splash", "-verbose"],
                            "xscreensaver")
    try:
        check(wait_for(lambda: command(s, prefix, home, "-time").returncode == 0, 15, every=0.2),
              f"the daemon did not answer within 15 s: {s.stderr_of(daemon)[-600:]}")
        check(command(s, prefix, home, "-activate").returncode == 0, "-activate failed")
        wait_for(lambda: len(running(program)) == 2, 10, every=0.1)
        check(len(running(program)) == 2, f"{len(running(program))} korvix processes run, expected one a monitor: "
                                          f"{s.stderr_of(daemon)[-800:]}")
        windows = wait_for(lambda: race_windows(s), 5, every=0.1, until=lambda found: len(found) == 2)
        sizes = sorted(tuple(w["pos"][2:]) for w in windows)
        check(sizes == sorted(DESK), f"the race windows are {sizes}, expected one filling each monitor {DESK}")
        shot = wait_for(lambda: s.screenshot("two_monitors"), 6, every=0.3,
                        until=lambda shot: red(shot, *FIRST_LIGHT))
        check(red(shot, *FIRST_LIGHT), "no start light came on on the first monitor")
        check(shot.lit_count(1024, 0, 1824, 600) > 1000, "nothing of a race shows on the second monitor")
        check(command(s, prefix, home, "-deactivate").returncode == 0, "-deactivate failed")
        wait_for(lambda: not running(program), 5, every=0.05)
        check(not running(program), "korvix is still running after -deactivate")
    finally:
        command(s, prefix, home, "-exit")
        daemon.wait_end(5)
    check(not running(program), "a korvix process is left after the daemon exited")


@e2e(monitors=DESK, cost=20, group="native_daemons")
def test_native_under_xscreensaver_on_two_xinerama_monitors(s):
    under_xscreensaver_on_two_monitors(s)


@e2e(monitors=DESK, randr=True, cost=20, group="native_daemons")
def test_native_under_xscreensaver_where_randr_and_xinerama_disagree(s):
    under_xscreensaver_on_two_monitors(s)


class MateSession:
    """MATE's screensaver as nobody: a session bus, dconf behind GSettings,
    and korvix's .desktop file among the screen savers, the program where
    the file says, seen by the daemon alone (a mount of its own)."""

    def __init__(self, s):
        self.s = s
        self.root = s.worker.root / "mate"
        self.home = self.root / "home"
        self.runtime = self.root / "run"
        savers = self.root / "share" / "applications" / "screensavers"
        self.hacks = self.root / "hacks"
        for folder in (self.home, self.runtime, savers, self.hacks):
            folder.mkdir(parents=True, exist_ok=True)
        # The build folder's debian/, wherever below it the program lies.
        entries = [folder / "debian" / "korvix.desktop" for folder in s.worker.program.parents]
        desktop = next((entry for entry in entries if entry.exists()), entries[0])
        check(desktop.exists(), f"no {desktop}: the build makes it")
        check(f"Exec={HACK_DIR}/korvix -root" in desktop.read_text(), "the .desktop file runs another program")
        shutil.copy2(desktop, savers / "korvix.desktop")
        shutil.copy2(s.worker.program, self.hacks / "korvix")
        self.program = f"{HACK_DIR}/korvix"
        subprocess.run(["chown", "-R", "nobody:nogroup", str(self.root)], check=True)
        os.chmod(self.runtime, 0o700)
        os.chmod(s.worker.root, 0o711)
        self.bus = f"unix:path={self.root / 'bus'}"
        self.seen = set()
        self.env = {"HOME": str(self.home), "XDG_RUNTIME_DIR": str(self.runtime),
                    "XDG_DATA_DIRS": f"{self.root / 'share'}:/usr/share", "XDG_CURRENT_DESKTOP": "MATE",
                    "DBUS_SESSION_BUS_ADDRESS": self.bus}

    def as_nobody(self, *args):
        return [*as_nobody(), "env", *(f"{k}={v}" for k, v in self.env.items()), *args]

    def run(self, *args):
        return subprocess.run(self.as_nobody(*args), env=self.s.worker.env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)

    def start(self):
        self.dbus = self.s.start_native(self.as_nobody("dbus-daemon", "--session", "--nofork",
                                                       f"--address={self.bus}"), "dbus-daemon")
        check(wait_for(lambda: (self.root / "bus").exists(), 10, every=0.05), "the session bus did not start")
        for key, value in (("mode", "single"), ("themes", "['screensavers-korvix']"),
                           ("lock-enabled", "false"), ("idle-activation-enabled", "false")):
            set_key = self.run("gsettings", "set", "org.mate.screensaver", key, value)
            check(set_key.returncode == 0, f"gsettings set {key}: {set_key.stdout.decode()}")
        themes = self.run("gsettings", "get", "org.mate.screensaver", "themes").stdout.decode()
        check("screensavers-korvix" in themes, f"dconf kept no theme: {themes!r}")
        mounted = ['sh', '-c', f'mount --bind "$0" {HACK_DIR} && exec "$@"', str(self.hacks)]
        self.daemon = self.s.start_native(["unshare", "--mount", "--propagation", "private", *mounted,
                                           *self.as_nobody("mate-screensaver", "--no-daemon", "--debug")],
                                          "mate-screensaver")
        check(wait_for(lambda: self.command("--query").returncode == 0, 15, every=0.2),
              f"mate-screensaver did not answer: {self.s.stderr_of(self.daemon)[-600:]}")

    def command(self, *args):
        return self.run("mate-screensaver-command", *args)

    def korvix(self):
        """The korvix processes the daemon started (its environment for
        hacks is its own, so they are told by their parent)."""
        found = []
        for entry in Path("/proc").iterdir():
            try:
                words = (entry / "cmdline").read_bytes().split(b"\0")
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            if parent == self.daemon.popen.pid and words and words[0].endswith(b"korvix"):
                found.append(int(entry.name))
        self.seen.update(found)
        return found

    def left_running(self):
        """Those seen before that still run, whoever their parent is now."""
        left = []
        for pid in self.seen:
            try:
                words = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
            except OSError:
                continue
            if words and words[0].endswith(b"korvix"):
                left.append(pid)
        return left

    def stop(self):
        self.command("--exit")
        self.daemon.wait_end(5)
        self.dbus.stop()


@e2e(cost=20, group="native_daemons")
def test_native_under_mate_screensaver(s):
    for tool in ("mate-screensaver", "mate-screensaver-command", "gsettings", "dbus-daemon", "unshare"):
        check(shutil.which(tool), f"{tool} is not installed (scripts/setup-deps installs it)")
    if os.geteuid() != 0:
        raise Skip("MATE's screensaver runs hacks from its system folders only: the test mounts one, as root")
    mate = MateSession(s)
    mate.start()
    try:
        check(not mate.korvix(), "korvix runs before the saver is activated")
        activated = mate.command("--activate")
        check(activated.returncode == 0, f"--activate failed: {activated.stdout.decode()}")
        wait_for(mate.korvix, 10, every=0.05)
        log = s.stderr_of(mate.daemon)
        check(mate.korvix(), "MATE's screensaver did not start korvix: "
                             f"{[l for l in log.splitlines() if 'command for job' in l]}")
        check(f"Setting command for job: '{mate.program} -root'" in log,
              "the daemon did not take korvix's command from its .desktop file")
        race = wait_for(lambda: race_windows(s), 5, every=0.1)
        check(race and race[0]["pos"] == [0, 0, *s.screen], f"the race window inside the daemon's is {race}")
        check(not s.top_windows(SAVER_CAPTION), "korvix opened a top-level window of its own")
        shot = wait_for(lambda: s.screenshot("under_mate"), 8, every=0.3, until=lambda shot: red(shot, *FIRST_LIGHT))
        check(red(shot, *FIRST_LIGHT), "no start light came on under MATE's screensaver")
        tower = shot.lit_count(20, 60, 240, 345)
        check(tower >= 1500, f"the timing tower shows only {tower} lit pixels")
        s.xdotool("key", "a")
        wait_for(lambda: not mate.korvix(), 5, every=0.05)
        check(not mate.korvix(), "korvix still runs after a key")
        state = mate.command("--query").stdout.decode()
        check("is inactive" in state, f"after a key the daemon says {state!r}")
        check(mate.daemon.running(), "MATE's screensaver itself ended")
    finally:
        mate.stop()
    check(not mate.left_running(), "a korvix process is left after MATE's screensaver exited")


def on_display(s, program):
    """The processes of `program` on this lane's display: other lanes run
    the same program."""
    display = f"DISPLAY={s.worker.display.name}".encode()
    found = []
    for pid in running(program):
        try:
            if display in Path(f"/proc/{pid}/environ").read_bytes().split(b"\0"):
                found.append(pid)
        except OSError:
            continue
    return found


@e2e(cost=12, group="native_daemons")
def test_native_as_xautolock_locker(s):
    check(shutil.which("xautolock"), "xautolock is not installed (scripts/setup-deps installs it)")
    program = str(s.worker.program)
    s.place_pointer(2, 2)
    locker = s.start_native(["xautolock", "-time", "30", "-locker", program, "-nowlocker", program], "xautolock")
    try:
        time.sleep(1.0)
        check(locker.running(), f"xautolock ended: {s.stderr_of(locker)!r}")
        check(not on_display(s, program), "korvix runs before xautolock locks")

        def lock_now():
            subprocess.run(["xautolock", "-locknow"], env=s.worker.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=10)
            return wait_for(lambda: on_display(s, program), 2, every=0.05)

        check(wait_for(lock_now, 10, every=0.5), "xautolock -locknow did not start korvix")
        race = s.require_top_window(SAVER_CAPTION)
        check(race["pos"] == [0, 0, *s.screen], f"the race window is at {race['pos']}")
        shot = wait_for(lambda: s.screenshot("xautolock"), 8, every=0.3, until=lambda shot: red(shot, *FIRST_LIGHT))
        check(red(shot, *FIRST_LIGHT), "no start light came on as xautolock's locker")
        check(s.keyboard_taken(), "korvix started by xautolock does not hold the keyboard")
        s.xdotool("key", "a")
        wait_for(lambda: not on_display(s, program), 5, every=0.05)
        check(not on_display(s, program), "korvix still runs after a key")
        check(locker.running(), "xautolock ended with korvix")
    finally:
        subprocess.run(["xautolock", "-exit"], env=s.worker.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)
        locker.wait_end(5)
