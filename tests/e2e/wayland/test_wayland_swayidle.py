"""A real idle daemon: swayidle with a short timeout starts korvix as the
README tells (swayidle -w timeout N 'korvix --wayland'); a key ends it.
The daemon starts it again after the next idle spell; once the daemon is
gone, a key ends what it started and nothing is left running."""

import shlex
import time

from harness_wayland import check, e2e, running


@e2e(screen=(1024, 768), group="wayland_idle", cost=15)
def test_wayland_started_by_swayidle(s):
    program = s.worker.program
    runtime = s.compositor.runtime
    daemon = s.start_native(["swayidle", "-w", "timeout", "1", f"{shlex.quote(str(program))} --wayland"],
                            "swayidle")
    deadline = time.monotonic() + 10
    while not running(program, runtime) and time.monotonic() < deadline:
        check(daemon.running(), f"swayidle ended: {s.stderr_of(daemon)[-400:]}")
        time.sleep(0.05)
    started = running(program, runtime)
    check(len(started) == 1, f"swayidle started {len(started)} korvix processes after its timeout")
    s.wait_race_shown()
    s.key("a")
    deadline = time.monotonic() + 3
    while started[0] in running(program, runtime) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(started[0] not in running(program, runtime), "a key did not end the korvix swayidle started")
    daemon.stop()
    s.key("a")
    deadline = time.monotonic() + 3
    while running(program, runtime) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(not running(program, runtime), "a korvix process is left after the daemon went")
