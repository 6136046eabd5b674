"""Kept on top: a window mapped or raised over the full-screen race (an
override-redirect one, as a notification is, and a plain one) goes under
it again within a frame or so; hosted in another program's window, or on
the root window, the race leaves the stacking to its host."""

import json
import subprocess
import time

from harness_native import SAVER_CAPTION, check, e2e

# Scheduled on a loaded machine, a frame's raise may wait far longer than
# the frame itself; a window left on top stays there for good.
RAISED_WITHIN_S = 1.5
OVER = ("600", "300", "300", "300")
GREEN = (0x20, 0xC0, 0x20)


def come_over(s, *extra, rounds=3, seconds=RAISED_WITHIN_S):
    """The probe's window mapped, then raised again `rounds` - 1 times: the
    milliseconds until each time the race came back over it (None: not)."""
    answer = s.probe_native("over", *OVER, str(rounds), str(seconds), *extra)
    return answer["raised_over_ms"]


def green_pixels(shot, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1, 4) for x in range(x0, x1, 4)
               if all(abs(a - b) <= 40 for a, b in zip(shot.pixel(x, y), GREEN)))


def start_race(s, *args):
    s.place_pointer(2, 2)
    saver = s.saver(*args)
    race = s.require_top_window(SAVER_CAPTION)
    time.sleep(0.5)
    return saver, race


@e2e(cost=12, group="native_on_top")
def test_native_race_stays_over_windows_mapped_later(s):
    saver, race = start_race(s)
    for kind, extra in (("override-redirect", ()), ("plain", ("plain",))):
        with s.part(kind.replace("-", "_")):
            took = come_over(s, *extra)
            s.note(f"{kind} window over the race: raised over after {took} ms")
            check(all(ms is not None for ms in took),
                  f"the race did not come back over a {kind} window within {RAISED_WITHIN_S} s: {took}")
    with s.part("over_what_was_on_top"):
        host = s.host(600, 300, 300, 300)
        deadline = time.monotonic() + RAISED_WITHIN_S
        while s.top_windows()[-1]["id"] != race["id"] and time.monotonic() < deadline:
            time.sleep(0.05)
        top = s.top_windows()[-1]
        check(top["id"] == race["id"], f"{top['name']!r} stays over the race")
        s.destroy_host(host)
    shot = s.screenshot("after_windows_came_over")
    check(green_pixels(shot, 600, 300, 900, 600) == 0, "the probe's green window shows over the race")
    check(saver.running(), "the saver ended")
    s.xdotool("key", "a")
    check(saver.wait_end(3) and saver.popen.returncode == 0, "a key did not end the saver")


def host_window(s):
    host = s.start_native([str(s.worker.helpers / "x11_host"), "100", "100", "500", "400"], "x11_host",
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    return host, json.loads(host.popen.stdout.readline())["id"]


@e2e(cost=10, group="native_on_top")
def test_native_hosted_race_leaves_the_stacking_to_its_host(s):
    for how in ("-root", "-window-id"):
        with s.part(how.lstrip("-").replace("-", "_")):
            host = None
            if how == "-root":
                saver = s.saver("-root")
                s.require_top_window(SAVER_CAPTION)
            else:
                host, window = host_window(s)
                saver = s.saver("-window-id", str(window))
                check(s.wait_child(window, 5) is not None, "nothing appeared inside the host's window")
            time.sleep(0.5)
            took = come_over(s, rounds=2)
            check(took == [None, None], f"hosted by {how}, something came over the probe's window: {took} ms")
            check(saver.running(), f"the saver hosted by {how} ended")
            saver.stop()
            if host is not None:
                host.stop()
