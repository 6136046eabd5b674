"""A real host: Debian's XScreenSaver daemon on the virtual display, with a
configuration whose only program is korvix -root. Activated, it runs the
race in its own window; deactivated, it ends the program and nothing is
left running."""

import os
import shutil
import subprocess
import time

from harness_native import SAVER_CAPTION, as_nobody, check, displays_of, e2e, running, wait_for

FIRST_LIGHT = (819 + 20, 50 + 20)  # the first start light's centre at 1024 px wide
TOWER_AREA = (20, 60, 240, 345)


def daemon_home(s):
    """A home folder with the configuration and a copy of the program: the
    daemon's user must be able to read both."""
    home = s.worker.root / "xscreensaver-home"
    home.mkdir(exist_ok=True)
    program = home / "korvix"
    shutil.copy2(s.worker.program, program)
    (home / ".xscreensaver").write_text(
        "timeout:\t0:30:00\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\n"
        "dpmsEnabled:\tFalse\nmode:\t\tone\nselected:\t0\n"
        f"programs:\t\"Korvix\"  {program} -root \\n\n")
    return home, program


def as_daemon_user(s, home):
    """XScreenSaver runs no hack as root; as root the daemon runs as nobody."""
    prefix = as_nobody()
    if prefix:
        subprocess.run(["chown", "-R", "nobody:nogroup", str(home)], check=True)
        os.chmod(home.parent, 0o711)  # a private temporary folder: nobody may pass through
    return prefix


def command(s, prefix, home, *args):
    env = s.worker.env()
    env["HOME"] = str(home)
    return subprocess.run([*prefix, "env", f"HOME={home}", "xscreensaver-command", *args], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)


def red(image, x, y):
    r, g, b = image.pixel(x, y)
    return r >= 120 and r >= g + 50 and r >= b + 50


@e2e(cost=20, group="xscreensaver")
def test_native_under_xscreensaver_daemon(s):
    check(shutil.which("xscreensaver") and shutil.which("xscreensaver-command"),
          "xscreensaver is not installed (scripts/setup-deps installs it)")
    home, program = daemon_home(s)
    prefix = as_daemon_user(s, home)
    daemon = s.start_native([*prefix, "env", f"HOME={home}", "xscreensaver", "-no-splash", "-verbose"],
                            "xscreensaver")
    try:
        def answers():
            if command(s, prefix, home, "-time").returncode == 0:
                return True
            check(daemon.running(), f"the daemon ended: {s.stderr_of(daemon)[-600:]}")
            return False

        check(wait_for(answers, 15, every=0.2), "the daemon did not answer within 15 s")
        check(not running(program), "korvix runs before the saver is activated")

        activated = command(s, prefix, home, "-activate")
        check(activated.returncode == 0, f"-activate failed: {activated.stdout.decode()}")
        wait_for(lambda: running(program), 10, every=0.05)
        started = time.monotonic()
        check(running(program), f"the daemon did not start korvix: {s.stderr_of(daemon)[-800:]}")

        # The race window lives inside the daemon's window, not at the top.
        check(not s.top_windows(SAVER_CAPTION, mapped=False), "korvix opened a top-level window of its own")
        race = wait_for(lambda: s.find_first(lambda w: w["name"] == SAVER_CAPTION and w["viewable"]),
                        started + 5 - time.monotonic())
        check(race is not None, "no race window inside the daemon's window")
        check(race["pos"] == [0, 0, *s.screen], f"the race window is at {race['pos']}")
        clock, banner, rows = displays_of(race)
        check(banner == "Starting Grid" and len(rows) == 22, f"banner {banner!r}, {len(rows)} rows")

        shot = wait_for(lambda: s.screenshot("under_daemon"), started + 6 - time.monotonic(), every=0.3,
                        until=lambda shot: red(shot, *FIRST_LIGHT))
        check(red(shot, *FIRST_LIGHT), "no start light came on under the daemon")
        tower = shot.lit_count(*TOWER_AREA)
        check(tower >= 1500, f"the timing tower shows only {tower} lit pixels")
        pole = shot.lit_count(819, 401, 864, 486)
        check(pole >= 300, f"the pole car shows only {pole} lit pixels")

        deactivated = command(s, prefix, home, "-deactivate")
        check(deactivated.returncode == 0, f"-deactivate failed: {deactivated.stdout.decode()}")
        wait_for(lambda: not running(program), 5, every=0.05)
        check(not running(program), "korvix is still running after -deactivate")
        check(daemon.running(), "the daemon itself ended")

        command(s, prefix, home, "-activate")
        deadline = time.monotonic() + 10
        while not running(program) and time.monotonic() < deadline:
            time.sleep(0.05)
        check(running(program), "the daemon did not start korvix again")
        time.sleep(1.0)
        # Asked for the next hack, the daemon stops this one with SIGTERM and
        # logs its end: "exited normally" for a hack dead by the signal,
        # "abnormally" for one that exits with a status.
        switched = command(s, prefix, home, "-next")
        check(switched.returncode == 0, f"-next failed: {switched.stdout.decode()}")
        deadline = time.monotonic() + 5
        while "korvix) exited" not in s.stderr_of(daemon) and time.monotonic() < deadline:
            time.sleep(0.1)
        endings = [line for line in s.stderr_of(daemon).splitlines() if "korvix) exited" in line]
        check(endings and all("exited normally" in line for line in endings),
              f"the daemon logged korvix's end as {endings}")
        check(not running(program), "korvix is still running after -next")
    finally:
        command(s, prefix, home, "-exit")
        daemon.wait_end(5)
    check(not running(program), "a korvix process is left after the daemon exited")
