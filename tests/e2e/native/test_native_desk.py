"""A desk of several monitors (a nested Xephyr with two Xinerama screens,
no RandR): the race on the primary monitor, a black cover over the second,
the pointer rule across both, and a key over either ending it. On a server
with RandR, the race paces at the monitor's refresh and follows a new
mode."""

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
        shot = s.screenshot("covered")
        lit = shot.lit_count(1024, 0, 1824, 600)
        check(lit == 0, f"{lit} pixels of the second monitor are not black")
        check(shot.lit_count(0, 0, 1024, 768) > 1000, "nothing of the race shows on the primary monitor")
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
