"""The bad cases on Wayland: each ends with a clear message and a status
that tells, and leaves no process behind. A signal ends the saver cleanly
and then kills it by that signal."""

import signal

from harness_wayland import background_share, check, e2e, failure_message, running, wait_for


@e2e(screen=(1024, 768), group="wayland_faults", cost=5)
def test_wayland_no_compositor(s):
    for what, env in [("no such socket", {"WAYLAND_DISPLAY": "korvix-no-such-socket"}),
                      ("socket in a missing folder", {"XDG_RUNTIME_DIR": "/nonexistent-korvix"})]:
        with s.part(what.replace(" ", "_")):
            saver = s.saver("--wayland", env=env)
            check(saver.wait_end(5), f"{what}: the saver kept running")
            check(saver.popen.returncode == 1, f"{what}: status {saver.popen.returncode}, expected 1")
            message = s.stderr_of(saver)
            check("cannot connect to the Wayland compositor" in message, f"{what}: message {message!r}")


@e2e(screen=(1024, 768), group="wayland_faults", cost=10)
def test_wayland_compositor_ends_under_the_race(s):
    saver = s.saver()
    s.wait_race_shown()
    runtime = s.compositor.runtime
    s.compositor.process.kill()
    message = failure_message(s, saver, "after its compositor died")
    check("connection to the compositor was lost" in message, f"no clear message: {message!r}")
    check(not running(s.worker.program, runtime), "a korvix process is left")


@e2e(screen=(1024, 768), group="wayland_faults", cost=15)
def test_wayland_signals_end_cleanly_then_kill(s):
    for name, number in [("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT)]:
        with s.part(name):
            saver = s.saver()
            s.wait_race_shown()
            saver.popen.send_signal(number)
            check(saver.wait_end(3), f"{name} did not end the saver")
            check(saver.popen.returncode == -number,
                  f"after {name} the status is {saver.popen.returncode}, expected death by the signal")
            check(wait_for(lambda: background_share(s.screenshot()) > 0.9, 5, every=0.05),
                  f"the saver's surface stayed after {name}")


@e2e(screen=(1024, 768), group="wayland_faults", cost=10)
def test_wayland_second_instance_ends_at_once(s):
    first = s.saver()
    s.wait_race_shown()
    second = s.saver()
    check(second.wait_end(5), "a second full-screen start kept running beside the first")
    check(second.popen.returncode == 0, f"the second start ended with status {second.popen.returncode}")
    check(first.running(), "the first saver ended")
    s.key("a")
    check(first.wait_end(3), "a key did not end the first saver")
    third = s.saver()
    s.wait_race_shown()
    check(third.running(), "a start after the first ended did not run: the mark was not let go")
