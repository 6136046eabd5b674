"""Korvix on the other compositors of real desks, and at the scales of
HiDPI screens: KDE Plasma's KWin (the layer shell and fractional scales;
a screenshot through its D-Bus interface; keys and a button through its
fake-input protocol), Weston (no layer shell: the
full-screen fallback, seen by its commits; a key through its window on an
X display), and sway at whole scales. The
buffers are read from the saver's own protocol log (WAYLAND_DEBUG)."""

import re
import signal
import subprocess
import threading
import time

from harness_wayland import (KWinDesk, WestonDesk, buffer_facts, check, e2e, race_shown, start_xvfb, wait_for)

DEBUG = {"WAYLAND_DEBUG": "client"}

# (scale, the output's logical size, the buffers, how the scale is told)
KWIN_SCALES = [
    (1, (1920, 1080), ("1920", "1080"), {"scales": {"1"}}),
    (1.5, (1280, 720), ("1920", "1080"), {"destinations": {("1280", "720")}}),
    (2, (960, 540), ("1920", "1080"), {"scales": {"2"}}),
]


def sigterm_ends(saver, what):
    saver.popen.send_signal(signal.SIGTERM)
    check(saver.wait_end(3) and saver.popen.returncode == -signal.SIGTERM,
          f"{what}: SIGTERM gave status {saver.popen.returncode}")


def sharp(shot, x0, y0, x1, y1):
    """Not drawn at half the resolution: some 2x2 block of the area is not
    one colour."""
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            block = {shot.pixel(x, y), shot.pixel(x + 1, y), shot.pixel(x, y + 1), shot.pixel(x + 1, y + 1)}
            if len(block) > 1:
                return True
    return False


@e2e(screen=(1024, 768), group="wayland_kwin", cost=30)
def test_wayland_kwin_race_at_each_scale(s):
    for scale, (width, height), size, told in KWIN_SCALES:
        with s.part(f"scale_{scale}"):
            desk = KWinDesk(s, width, height, scale if scale != 1 else None)
            saver = s.saver(env={**desk.env(), **DEBUG})
            check(wait_for(lambda: race_shown(desk.screenshot()), 15, every=0.3),
                  f"the race did not show on KWin at scale {scale}: {s.stderr_of(saver)[-300:]!r}")
            shot = desk.screenshot(keep=f"kwin-{scale}")
            check((shot.width, shot.height) == (1920, 1080), f"KWin's output is {shot.width}x{shot.height}")
            check(sharp(shot, 20, 60, 400, 400), f"the race is drawn at half the resolution at scale {scale}")
            facts = buffer_facts(s.stderr_of(saver))
            check(size in facts["sizes"], f"scale {scale}: buffers {facts['sizes']}, not {size}")
            for key, values in told.items():
                check(values <= facts[key], f"scale {scale}: {key} {facts[key]}, expected {values}")
            sigterm_ends(saver, f"KWin at scale {scale}")
            desk.stop()


# (the input, fake_input's words for it, the saver's device that must have
# entered its surface first): each ends the race with status 0. KWin's seat
# has a keyboard from the start, a pointer only once fake_input binds.
KWIN_INPUTS = [
    ("key_a", ("key", "30"), "wl_keyboard"),
    ("key_escape", ("key", "1"), "wl_keyboard"),
    ("left_button", ("button",), "wl_pointer"),
]


def end_watch(saver, timeout):
    """Watches the saver from another thread; a function that gives the
    moment (time.monotonic) it was seen ended, or None, waiting for at most
    `timeout` s from now."""
    ended = []
    deadline = time.monotonic() + timeout

    def watch():
        while time.monotonic() < deadline:
            if not saver.running():
                ended.append(time.monotonic())
                return
            time.sleep(0.001)

    thread = threading.Thread(target=watch, daemon=True)
    thread.start()

    def moment():
        thread.join(max(0.0, deadline - time.monotonic()) + 1)
        return ended[0] if ended else None

    return moment


def input_ends(s, desk, saver, name, words, device):
    check(wait_for(lambda: race_shown(desk.screenshot()), 15, every=0.3),
          f"the race did not show on KWin: {s.stderr_of(saver)[-300:]!r}")
    check(saver.running(), "the saver ended before the input")
    ended = end_watch(saver, 25)  # the input may wait up to 10 s for its device
    entered = re.compile(device + r"@\d+\.enter\(")
    sent = desk.inject(*words, once=lambda: entered.search(s.stderr_of(saver)))
    check(len(sent) == 1, f"fake_input told {sent}")
    end = ended()
    check(end is not None, f"{name} did not end the saver on KWin")
    check(end >= sent[0], f"the saver ended {1000 * (sent[0] - end):.0f} ms before {name}")
    check(saver.popen.returncode == 0, f"status {saver.popen.returncode} after {name}")
    s.note(f"KWin: {name} to the end {1000 * (end - sent[0]):.1f} ms")


@e2e(screen=(1024, 768), group="wayland_kwin", cost=20)
def test_wayland_kwin_input_ends_the_race(s):
    """Keys and a button injected through KWin's own fake-input protocol
    end the race with status 0, after the input and not before; the time
    from the input to the end is noted."""
    desk = KWinDesk(s, 1280, 720, fake_input=True)
    for name, words, device in KWIN_INPUTS:
        with s.part(name):
            saver = s.saver(env={**desk.env(), **DEBUG})
            try:
                input_ends(s, desk, saver, name, words, device)
            finally:
                saver.stop()  # the next part's saver would find this one


@e2e(screen=(1024, 768), group="wayland_weston", cost=10)
def test_wayland_weston_fallback_window(s):
    desk = WestonDesk(s, 1024, 768)
    saver = s.saver(env={**desk.env(), **DEBUG})
    check(wait_for(lambda: buffer_facts(s.stderr_of(saver))["commits"] > 30, 10, every=0.2),
          f"the race makes no frames on Weston: {s.stderr_of(saver)[-300:]!r}")
    first = buffer_facts(s.stderr_of(saver))["commits"]
    time.sleep(1)
    check(buffer_facts(s.stderr_of(saver))["commits"] > first + 10, "the race stopped making frames on Weston")
    check(("1024", "768") in buffer_facts(s.stderr_of(saver))["sizes"], "the fallback window is not full screen")
    message = [line for line in s.stderr_of(saver).splitlines() if line.startswith("korvix:")]
    check(len(message) == 1 and "no layer shell" in message[0], f"the fallback's message: {message}")
    sigterm_ends(saver, "Weston")


@e2e(screen=(1024, 768), group="wayland_weston", cost=10)
def test_wayland_weston_key_ends_the_race(s):
    """Weston's window on an X display: a key typed there reaches the
    saver's full-screen window. The pointer stays where it is: a move
    would end the saver first."""
    display = start_xvfb(s, 1024, 768)
    desk = WestonDesk(s, 800, 600, x_display=display)
    saver = s.saver(env={**desk.env(), **DEBUG})
    check(wait_for(lambda: buffer_facts(s.stderr_of(saver))["commits"] > 30, 10, every=0.2),
          f"the race makes no frames on Weston: {s.stderr_of(saver)[-300:]!r}")
    check(saver.running(), "the saver ended before the key")
    subprocess.run(["xdotool", "key", "a"], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"}, check=True,
                   timeout=10)
    check(saver.wait_end(3), "a key did not end the saver on Weston")
    check(saver.popen.returncode == 0, f"status {saver.popen.returncode} after the key")


# (sway's scale, the buffers, the buffer scale): sway 1.7 tells 2 for 1.5.
SWAY_SCALES = [("2", ("1920", "1080"), "2"), ("1.5", ("2560", "1440"), "2")]


@e2e(screen=(1920, 1080), group="wayland_scale", cost=15)
def test_wayland_sway_scales_drawn_sharp(s):
    for scale, size, buffer_scale in SWAY_SCALES:
        with s.part(f"scale_{scale}"):
            s.compositor.swaymsg("output", "HEADLESS-1", "scale", scale)
            saver = s.saver(env=DEBUG)
            s.wait_race_shown()
            shot = s.screenshot(keep=f"sway-{scale}")
            check(sharp(shot, 20, 60, 400, 400), f"the race is drawn at half the resolution at scale {scale}")
            facts = buffer_facts(s.stderr_of(saver))
            check(size in facts["sizes"] and buffer_scale in facts["scales"],
                  f"scale {scale}: buffers {facts['sizes']} at {facts['scales']}")
            sigterm_ends(saver, f"sway at scale {scale}")


@e2e(screen=(1920, 1080), group="wayland_scale", cost=10)
def test_wayland_scale_changed_under_the_race_resizes_the_buffers_only(s):
    """Scale 1, then 2 while the race runs: the buffers take the new scale,
    the layout keeps its dots per inch (the tower where it was) and the
    race goes on."""
    saver = s.saver(env=DEBUG)
    s.wait_race_shown()
    s.compositor.swaymsg("output", "HEADLESS-1", "scale", "2")
    check(wait_for(lambda: "2" in buffer_facts(s.stderr_of(saver))["scales"], 5, every=0.1),
          "the new scale was not taken")
    time.sleep(0.5)
    commits = buffer_facts(s.stderr_of(saver))["commits"]
    s.wait_race_shown()
    shot = s.screenshot(keep="after")
    check(sharp(shot, 20, 60, 400, 400), "the race is drawn at half the resolution after the change")
    check(buffer_facts(s.stderr_of(saver))["sizes"] == {("1920", "1080")},
          f"buffers {buffer_facts(s.stderr_of(saver))['sizes']}")
    check(wait_for(lambda: buffer_facts(s.stderr_of(saver))["commits"] > commits + 20, 3, every=0.1),
          "the race stopped after the change")
    sigterm_ends(saver, "after the change of scale")
