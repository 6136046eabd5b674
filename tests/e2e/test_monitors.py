"""A desk of two monitors (a nested Xephyr with two Xinerama screens): the race
on the primary one, a black cover window over the second, input over the
cover, a display change, and the endings that close it."""

import subprocess
import time

from harness import DESIGN_CAPTION, SAVER_CAPTION, SETTINGS_CAPTION, check, e2e, wait_for

DESK = ((1024, 768), (800, 600))
PRIMARY = [0, 0, 1024, 768]
SECOND = [1024, 0, 1824, 600]
COVER_CLASS = "KorvixCoverWindow"
# A synthetic pointer-move reaches a new window about 70 ms after it appears.
SETTLE = 1.0
# Every window goes within a frame or two; a loaded machine may take longer,
# never the seconds a withdrawn full-screen window can take.
EXIT_BOUND = 0.5


def paint_desktop(s):
    """Gives the desktop a light grey background, so that whatever a window
    does not cover shows up in a screenshot."""
    width, height = s.screen
    subprocess.run(["display", "-display", s.worker.display.name, "-window", "root", "-size",
                    f"{width}x{height}", "xc:gray70"], env=s.worker.env(), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)


def saver_windows(s, race):
    """The visible top-level windows of the race window's process."""
    return s.probe("list", "--visible", "--pid", str(race["pid"]))["windows"]


def covers_of(s, race):
    return [w for w in saver_windows(s, race) if w["class"] == COVER_CLASS]


def start_desk_saver(s, pointer):
    s.place_pointer(*pointer)
    saver = s.saver("/s")
    race = s.require_window(SAVER_CAPTION)
    wait_for(lambda: covers_of(s, race), 10, every=0.2)
    time.sleep(SETTLE)
    check(saver.running(), "the saver ended before any input")
    return saver, race


def check_ends(s, saver, race, what, timeout=5):
    check(saver.wait_end(timeout), f"{what} did not end the saver within {timeout} s")
    check(not s.windows(SAVER_CAPTION, children=False, visible=False), f"a race window is left after {what}")
    left = [w for w in s.probe("list", "--pid", str(race["pid"]))["windows"] if w["class"] == COVER_CLASS]
    check(not left, f"{len(left)} cover windows left after {what}")


def move(s, x, y):
    """Moves the pointer and checks that Wine saw it arrive."""
    s.xdotool("mousemove", str(x), str(y))
    time.sleep(1.0)
    seen = s.cursor()["pos"]
    check(seen == [x, y], f"the pointer moved to {x},{y} is at {seen}")


def check_one_cover(s, race):
    covers = covers_of(s, race)
    check(len(covers) == 1, f"{len(covers)} cover windows, expected one: {[c['rect'] for c in covers]}")
    cover = covers[0]
    check(cover["rect"] == SECOND, f"cover window at {cover['rect']}, expected the second monitor {SECOND}")
    check(cover["title"] == "", f"the cover window has the title {cover['title']!r}")
    flags = cover["flags"]
    check(flags["topmost"], "the cover window is not topmost")
    check(flags["toolwindow"] and not flags["appwindow"], "the cover window may show in the taskbar")
    check(not flags["caption"] and not flags["thickframe"] and not flags["border"],
          f"the cover window has a frame (style {cover['style']:#x})")
    return cover


@e2e(monitors=DESK, group="monitors", cost=25)
def test_desk_race_and_cover_windows(s):
    with s.part("monitors_seen"):
        answer = s.probe("monitors")
        check(answer["count"] == 2, f"Wine reports {answer['count']} monitors, expected 2")
        check(answer["virtual"] == [0, 0, 1824, 768], f"virtual screen {answer['virtual']}")
        monitors = sorted((m["rect"], m["primary"]) for m in answer["monitors"])
        check(monitors == [(PRIMARY, True), (SECOND, False)], f"monitors {answer['monitors']}")
    paint_desktop(s)
    before = s.screenshot("desktop")
    check(before.lit_count(1100, 50, 1800, 550, limit=100) > 100000,
          "the desktop's background did not show on the second monitor")
    saver, race = start_desk_saver(s, (500, 400))
    with s.part("race_on_primary"):
        check(race["rect"] == PRIMARY, f"race window at {race['rect']}, expected the primary monitor")
        check(race["flags"]["topmost"], "the race window is not topmost")
    with s.part("cover_on_second"):
        check_one_cover(s, race)
        others = [w for w in saver_windows(s, race) if w["hwnd"] != race["hwnd"] and w["class"] != COVER_CLASS]
        check(not others, f"other top-level windows: {[w['class'] for w in others]}")
    with s.part("second_monitor_black"):
        shot = s.screenshot("covered")
        lit = shot.lit_count(1024, 0, 1824, 600)
        check(lit == 0, f"{lit} pixels of the second monitor are not black")
        check(shot.lit_count(0, 0, 1024, 768) > 0, "nothing of the race shows on the primary monitor")
    with s.part("cursor_hidden"):
        # Along X only: a move in both axes would end the saver.
        s.xdotool("mousemove", "1400", "400")
        time.sleep(0.3)
        check(not s.cursor()["showing"], "the cursor shows over the cover window")
    check(saver.running(), "the saver ended without input")


@e2e(monitors=DESK, group="monitors", cost=20)
def test_desk_key_ends_saver(s):
    saver, race = start_desk_saver(s, (1400, 300))
    with s.part("single_instance"):
        # The rule keys on the race window alone, cover windows or not.
        other = s.saver("/s")
        check(other.wait_end(8), "a second full-screen start beside the saver kept running")
        check(len(s.windows(SAVER_CAPTION, children=False, visible=False)) == 1,
              "a second race window appeared")
        check(len(covers_of(s, race)) == 1, "a second start added a cover window")
    pressed = time.monotonic()
    s.key("a")
    ended = saver.wait_end(5)
    took = time.monotonic() - pressed
    check_ends(s, saver, race, "a key with the pointer over the second monitor")
    s.note(f"key to exit on two monitors: {took * 1000:.0f} ms")
    check(ended and took < EXIT_BOUND, f"a key took {took:.2f} s to end the saver on two monitors")
    check(s.cursor()["showing"], "the cursor was not restored")


@e2e(monitors=DESK, group="monitors", cost=30)
def test_desk_pointer_rule_over_second_monitor(s):
    saver, race = start_desk_saver(s, (1400, 300))
    move(s, 1450, 300)
    check(saver.running(), "a movement along X over the second monitor ended the saver")
    move(s, 1450, 340)
    check(saver.running(), "a movement along Y over the second monitor ended the saver")
    s.xdotool("mousemove", "1500", "380")
    check_ends(s, saver, race, "a movement in both X and Y over the second monitor")


@e2e(monitors=DESK, group="monitors", cost=30)
def test_desk_pointer_crossing_monitors_is_one_movement(s):
    with s.part("along_x_only"):
        saver, race = start_desk_saver(s, (1000, 300))
        move(s, 1100, 300)
        check(saver.running(), "crossing to the second monitor along X ended the saver")
        move(s, 900, 300)
        check(saver.running(), "crossing back to the primary monitor along X ended the saver")
        s.key("a")
        check_ends(s, saver, race, "a key after the crossings")
    with s.part("both_axes_on_arrival"):
        # The first event over the cover is no first event of the saver.
        saver, race = start_desk_saver(s, (500, 300))
        s.xdotool("mousemove", "1200", "400")
        check_ends(s, saver, race, "a movement in both X and Y from the primary monitor onto the second")


@e2e(monitors=DESK, group="monitors", cost=30)
def test_desk_display_change_and_closing(s):
    saver, race = start_desk_saver(s, (500, 400))
    first = check_one_cover(s, race)
    with s.part("display_change"):
        for _ in range(3):
            answer = s.probe("displaychange", "--hwnd", str(race["hwnd"]))
            check(answer["sent"], "WM_DISPLAYCHANGE could not be sent")
        time.sleep(0.5)
        check(saver.running(), "the saver ended on a display change")
        again = check_one_cover(s, race)
        check(again["hwnd"] == first["hwnd"], "the cover window was opened anew, not moved")
        now = s.windows(SAVER_CAPTION, children=False)
        check(now and now[0]["rect"] == PRIMARY, f"race window at {now and now[0]['rect']} after the change")
    with s.part("close_from_outside"):
        answer = s.probe("close", "--hwnd", str(race["hwnd"]), "--seconds", "5")
        check_ends(s, saver, race, "WM_CLOSE to the race window")
        s.note(f"WM_CLOSE to exit on two monitors: {answer.get('close_ms', 0):.0f} ms")
        check(answer.get("ended") and answer["close_ms"] < EXIT_BOUND * 1000,
              f"WM_CLOSE took {answer.get('close_ms')} ms to end the saver on two monitors")
        check(s.cursor()["showing"], "the cursor was not restored")
    with s.part("cover_closed_from_outside"):
        saver, race = start_desk_saver(s, (500, 400))
        cover = check_one_cover(s, race)
        s.probe("close", "--hwnd", str(cover["hwnd"]))
        check_ends(s, saver, race, "WM_CLOSE to the cover window")


@e2e(monitors=DESK, group="monitors", cost=25)
def test_desk_other_modes_cover_nothing(s):
    with s.part("settings"):
        s.place_pointer(500, 400)
        saver = s.saver("/c")
        dialog = s.require_window(SETTINGS_CAPTION)
        time.sleep(SETTLE)
        covers = [w for w in saver_windows(s, dialog) if w["class"] == COVER_CLASS]
        check(not covers, "the settings dialog opened cover windows")
        saver.stop()
    with s.part("unprepared"):
        s.place_pointer(1400, 700)
        saver = s.saver("/x")
        window = s.require_window(DESIGN_CAPTION)
        time.sleep(SETTLE)
        covers = [w for w in saver_windows(s, window) if w["class"] == COVER_CLASS]
        check(not covers, "the unprepared window opened cover windows")
        check(s.cursor()["showing"], "the unprepared window hid the cursor")
        paint_desktop(s)
        shot = s.screenshot("unprepared")
        check(shot.lit_count(1100, 50, 1800, 550, limit=100) > 100000,
              "the second monitor went dark without a cover window")
        saver.stop()
