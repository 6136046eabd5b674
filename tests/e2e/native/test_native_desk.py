"""A desk of several monitors (a nested Xephyr with two Xinerama screens,
no RandR): the race on the primary monitor, a black cover over the second,
the pointer rule across both, and a key over either ending it. The same
desk with RandR on, which sees one monitor where Xinerama sees two; monitors
made by hand with RandR 1.5. On a server with RandR, the race paces at the
monitor's refresh and follows a new mode."""

import re
import subprocess
import time

from harness_native import SAVER_CAPTION, check, children_by_class, e2e

DESK = ((1024, 768), (800, 600))
PRIMARY = [0, 0, 1024, 768]
SECOND = [1024, 0, 1824, 600]
COVER_CLASS = "KorvixCover"
SETTLE = 0.5


def paint_desktop(s):
    """A light grey desktop, so that whatever no window covers shows."""
    width, height = s.screen
    subprocess.run(["display", "-display", s.worker.display.name, "-window", "root", "-size", f"{width}x{height}",
                    "xc:gray70"], env=s.worker.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def covers(s):
    return [w for w in s.root()["children"] if w["class"] == COVER_CLASS]


def check_race_and_black(s, keep):
    """The race on the primary monitor, and not one pixel of the second one
    lit: the desktop's grey does not show through."""
    shot = s.screenshot(keep)
    lit = shot.lit_count(1024, 0, 1824, 600)
    check(lit == 0, f"{lit} pixels of the second monitor are not black")
    check(shot.lit_count(0, 0, 1024, 768) > 1000, "nothing of the race shows on the primary monitor")


def start_desk_saver(s, pointer):
    s.place_pointer(*pointer)
    saver = s.saver()
    race = s.require_top_window(SAVER_CAPTION)
    deadline = time.monotonic() + 5
    while not [c for c in covers(s) if c["viewable"]] and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(SETTLE)
    check(saver.running(), "the saver ended before any input")
    return saver, race


def check_ends(s, saver, what):
    check(saver.wait_end(3), f"{what} did not end the saver within 3 s")
    check(saver.popen.returncode == 0, f"the saver ended on {what} with status {saver.popen.returncode}")
    check(not s.top_windows(SAVER_CAPTION, mapped=False), f"the race window is left after {what}")
    check(not covers(s), f"a cover window is left after {what}")


@e2e(monitors=DESK, group="native_desk", cost=12)
def test_native_desk_race_on_primary_black_on_second(s):
    paint_desktop(s)
    before = s.screenshot("desktop")
    check(before.lit_count(1100, 50, 1800, 550, limit=100) > 100000, "the desktop's grey does not show")
    saver, race = start_desk_saver(s, (1000, 300))
    with s.part("race_on_primary"):
        check(race["pos"] == PRIMARY, f"the race window is at {race['pos']}, expected the primary monitor")
    with s.part("one_cover_on_second"):
        shown = [c for c in covers(s) if c["viewable"]]
        check(len(shown) == 1, f"{len(shown)} cover windows, expected one: {[c['pos'] for c in shown]}")
        cover = shown[0]
        check(cover["pos"] == SECOND, f"the cover is at {cover['pos']}, expected the second monitor {SECOND}")
        check(cover["name"] == "" and cover["override_redirect"], "the cover is titled or managed")
    with s.part("second_monitor_black"):
        check_race_and_black(s, "covered")
    with s.part("crossing_along_x_only"):
        s.xdotool("mousemove", "1400", "300")
        time.sleep(0.5)
        check(saver.running(), "crossing to the second monitor along X only ended the saver")
        check(s.cursor_pixels() == 0, "the pointer shows over the cover")
    s.xdotool("key", "a")
    check_ends(s, saver, "a key with the pointer over the second monitor")
    check(s.cursor_pixels() > 0, "the pointer is still hidden")


@e2e(monitors=DESK, group="native_desk", cost=10)
def test_native_desk_crossing_monitors_is_one_movement(s):
    saver, race = start_desk_saver(s, (1400, 300))
    s.xdotool("mousemove", "1400", "340")
    time.sleep(0.5)
    check(saver.running(), "a movement along Y over the cover ended the saver")
    # Back onto the race window in one move that changes both coordinates.
    s.xdotool("mousemove", "900", "360")
    check_ends(s, saver, "one movement from the cover onto the race window")


@e2e(monitors=DESK, group="native_desk", cost=10)
def test_native_desk_key_over_the_race_ends_it(s):
    saver, race = start_desk_saver(s, (500, 400))
    s.xdotool("key", "Escape")
    check_ends(s, saver, "a key with the pointer over the race")


def clock_label(s, race_id):
    labels = sorted(children_by_class(s.find(race_id), "KorvixLabel"), key=lambda c: c["pos"][1])
    return labels[0]["id"]


def frames_per_second(s, race_id, seconds=3):
    """Measured from outside: the race clock's window is drawn once a frame."""
    counted = s.probe_native("frames", str(clock_label(s, race_id)), str(seconds))
    check(counted["frames"] > 10, f"the race clock was drawn only {counted['frames']} times in {seconds} s")
    return counted["per_second"]


def overlay_rate(s, race_id):
    overlay = children_by_class(s.find(race_id), "KorvixFrameRate")
    check(len(overlay) == 1 and overlay[0]["rows"], "no frame-rate overlay")
    found = re.match(r"FPS: ([0-9.]+)", overlay[0]["rows"][0])
    check(found is not None, f"the overlay reads {overlay[0]['rows']}")
    return float(found.group(1))


@e2e(monitors=((1024, 768),), randr=True, group="native_refresh", cost=30)
def test_native_paces_at_the_monitors_refresh(s):
    check(s.probe_native("mode", "1024", "768", "144")["set"], "the server refused a 144 Hz mode")
    s.place_pointer(2, 2)
    saver = s.saver("--fps")
    race = s.require_top_window(SAVER_CAPTION)
    time.sleep(8)  # the start lights; the clock runs from the start on
    with s.part("at_144_hz"):
        rate = frames_per_second(s, race["id"])
        s.note(f"144 Hz monitor: {rate:.1f} frames a second, measured from outside")
        check(130 <= rate <= 150, f"{rate:.1f} frames a second on a 144 Hz monitor")
        shown = overlay_rate(s, race["id"])
        check(130 <= shown <= 150, f"the overlay shows {shown} frames a second")
    with s.part("new_mode_75_hz"):
        check(s.probe_native("mode", "800", "600", "75")["set"], "the server refused a 75 Hz mode")
        deadline = time.monotonic() + 5
        while s.find(race["id"])["pos"] != [0, 0, 800, 600] and time.monotonic() < deadline:
            time.sleep(0.1)
        place = s.find(race["id"])["pos"]
        check(place == [0, 0, 800, 600], f"the race window is at {place} after the mode became 800x600")
        time.sleep(1.5)
        rate = frames_per_second(s, race["id"])
        s.note(f"75 Hz mode: {rate:.1f} frames a second, measured from outside")
        check(70 <= rate <= 78, f"{rate:.1f} frames a second after the mode became 75 Hz")
    check(saver.running(), "the saver ended by itself")


def check_race_and_cover(s, race_place, cover_place, what):
    """The race window at `race_place` and one mapped cover at `cover_place`
    (None: no cover), within a few seconds."""
    deadline = time.monotonic() + 5
    while True:
        race = s.top_windows(SAVER_CAPTION)
        shown = [c["pos"] for c in covers(s) if c["viewable"]]
        placed = race and race[0]["pos"] == race_place and shown == ([cover_place] if cover_place else [])
        if placed or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    check(placed, f"{what}: the race window at {race[0]['pos'] if race else None}, covers at {shown}; "
                  f"expected the race at {race_place} and covers at {[cover_place] if cover_place else []}")


@e2e(monitors=DESK, randr=True, group="native_desk", cost=14)
def test_native_desk_where_randr_and_xinerama_disagree(s):
    """Xephyr's two screens with RandR on: RandR reports one monitor, the
    first screen, and Xinerama two. Xinerama is believed."""
    monitors = s.worker.run(["xrandr", "--listactivemonitors"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL).stdout.decode()
    check(monitors.startswith("Monitors: 1"), f"RandR does not report a single monitor here: {monitors!r}")
    paint_desktop(s)
    before = s.screenshot("desktop")
    check(before.lit_count(1100, 50, 1800, 550, limit=100) > 100000, "the desktop's grey does not show")
    saver, race = start_desk_saver(s, (1000, 300))
    with s.part("race_on_first_head_cover_on_second"):
        check_race_and_cover(s, PRIMARY, SECOND, "RandR one monitor, Xinerama two")
    with s.part("second_head_black"):
        check_race_and_black(s, "disagreeing_desk")
    with s.part("cover_kept_on_top"):
        took = s.probe_native("over", "1200", "100", "300", "300", "2", "1.5")["raised_over_ms"]
        s.note(f"a window over the cover: raised over after {took} ms")
        check(all(ms is not None for ms in took), f"the cover did not come back over a window: {took}")
    s.xdotool("key", "a")
    check_ends(s, saver, "a key on the disagreeing desk")


def set_monitors(s, *monitors):
    """Monitors made by hand over the one output, as `xrandr --setmonitor`
    makes them: (name, x, y, width, height, output or "none")."""
    for name, x, y, width, height, output in monitors:
        geometry = f"{width}/{width // 4}x{height}/{height // 4}+{x}+{y}"
        result = s.worker.run(["xrandr", "--setmonitor", name, geometry, output], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        check(result.returncode == 0, f"xrandr --setmonitor {name} failed: {result.stdout.decode()}")


def delete_monitors(s, *names):
    for name in names:
        s.worker.run(["xrandr", "--delmonitor", name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@e2e(monitors=((1024, 768),), randr=True, group="native_desk", cost=14)
def test_native_desk_monitors_made_by_hand(s):
    """RandR 1.5 monitors: one output split in two by hand, before the start
    and while the race runs; the race on the primary one, else the first."""
    output = s.worker.run(["xrandr", "--listactivemonitors"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.decode().split()[-1]
    left, right = [0, 0, 512, 768], [512, 0, 1024, 768]
    set_monitors(s, ("left", 0, 0, 512, 768, output), ("right", 512, 0, 512, 768, "none"))
    try:
        saver, race = start_desk_saver(s, (300, 300))
        with s.part("split_before_the_start"):
            check_race_and_cover(s, left, right, "two monitors made by hand")
        with s.part("joined_again"):
            delete_monitors(s, "left", "right")
            check_race_and_cover(s, [0, 0, 1024, 768], None, "the monitors made by hand removed")
        with s.part("primary_on_the_right"):
            set_monitors(s, ("left", 0, 0, 512, 768, output), ("*right", 512, 0, 512, 768, "none"))
            check_race_and_cover(s, right, left, "the right monitor made primary")
        check(saver.running(), "the saver ended by itself")
        s.xdotool("key", "a")
        check(saver.wait_end(3), "a key did not end the saver")
    finally:
        delete_monitors(s, "left", "right")
