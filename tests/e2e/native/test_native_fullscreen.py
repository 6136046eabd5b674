"""Full screen in a window of its own: the race window, its layout and
displays at the start, the single-instance rule, and the command line's
answers that run nothing."""

import subprocess
import time

import fullscreen_rules
from harness_native import (SAVER_CAPTION, check, children_by_class, displays_of, e2e, near, px, size_of)
from native_desk import DESK
from race_watch import SPRITE_BOXES

# Twips (left, top, width, height) of the text displays after the full-screen
# layout, as for the .scr.
CLOCK = (300, 100, 2200, 500)
BANNER = (300, 600, 2000, 500)
TOWER = (300, 900, 5300, 4400)


def check_place(control, twips, what):
    left, top, width, height = (px(v) for v in twips)
    x, y = control["pos"][0], control["pos"][1]
    w, h = size_of(control["pos"])
    check(near(x, left) and near(y, top), f"{what} at {x},{y}, expected {left:.0f},{top:.0f}")
    check(near(w, width) and near(h, height), f"{what} is {w}x{h} px, expected {width:.0f}x{height:.0f}")


def check_fullscreen(s, *args):
    width, height = s.screen
    s.place_pointer(3, 3)
    saver = s.saver(*args)
    window = s.require_top_window(SAVER_CAPTION)
    check(window["pos"] == [0, 0, width, height], f"window at {window['pos']}, expected the whole "
                                                  f"{width}x{height} screen")
    check(window["override_redirect"], "the race window is managed; nothing may frame or move it")
    labels = sorted(children_by_class(window, "KorvixLabel"), key=lambda c: c["pos"][1])
    lists = children_by_class(window, "KorvixList")
    check(len(labels) == 2 and len(lists) == 1, f"children {[c['class'] for c in window['children']]}")
    check_place(labels[0], CLOCK, "clock label")
    check_place(labels[1], BANNER, "lap banner")
    check_place(lists[0], TOWER, "timing tower")
    pictures = children_by_class(window, "KorvixPicture")
    sizes = sorted(tuple(size_of(p["pos"])) for p in pictures)
    check(sizes == SPRITE_BOXES, f"sprite boxes {sizes}, expected {SPRITE_BOXES}: the light, then the cars")
    check(not any(p["mapped"] for p in pictures), "a sprite box is shown during the race")
    time.sleep(1.0)
    clock, banner, rows = displays_of(s.find(window["id"]))
    check(banner == "Starting Grid", f"banner reads {banner!r}")
    check(clock == "0:00:00:000", f"clock reads {clock!r}")
    check([r[:3] for r in rows] == [f"{i:02d}-" for i in range(1, 23)], f"tower rows {rows}")
    check(len(set(r[3:] for r in rows)) == 22, "two grid rows name the same car")
    check(s.keyboard_taken(), "the full-screen saver does not hold the keyboard")
    check(s.cursor_pixels() == 0, "the pointer shows over the full-screen saver")
    check(saver.running(), "the saver ended by itself")
    return saver


@e2e(screen=(1024, 768), cost=6)
def test_native_fullscreen_1024x768(s):
    check_fullscreen(s)


@e2e(screen=(1280, 1024), cost=6)
def test_native_fullscreen_1280x1024_windows_switch(s):
    check_fullscreen(s, "/S")


@e2e(cost=6)
def test_native_second_start_beside_fullscreen_ends(s):
    fullscreen_rules.second_start_ends(s, DESK)


@e2e(cost=4)
def test_native_command_line_answers(s):
    result = s.worker.run([str(s.worker.program), "--help"], stdout=subprocess.PIPE)
    usage = result.stdout.decode()
    check(result.returncode == 0 and "-window-id" in usage and "/p" in usage, f"--help printed {usage!r}")
    result = s.worker.run([str(s.worker.program), "--version"], stdout=subprocess.PIPE)
    version = result.stdout.decode().strip()
    check(result.returncode == 0 and version.startswith("korvix ") and version[7:8].isdigit(),
          f"--version printed {version!r}")
    for args in (["/x"], ["-window-id"], ["-window-id", "pane"], ["--frobnicate"]):
        result = s.worker.run([str(s.worker.program), *args], stderr=subprocess.PIPE, timeout=10)
        message = result.stderr.decode()
        check(result.returncode != 0, f"{args} exited with status 0")
        check("korvix:" in message and "--help" in message, f"{args} printed {message!r}")
    check(not s.top_windows(SAVER_CAPTION, mapped=False), "a bad argument opened a window")


@e2e(cost=6)
def test_native_expose_redraws_texts_and_leaves_the_race(s):
    """A window mapped over the tower and the first start light, once the
    light's second is over: the race comes back over it at once, the
    tower's text with it; the light, drawn only in its own second, does
    not, since the race's drawing is not kept."""
    s.place_pointer(3, 3)
    saver = s.saver()
    race = s.require_top_window(SAVER_CAPTION)
    started = time.monotonic()

    def sleep_until(at):
        time.sleep(max(0.0, started + at - time.monotonic()))

    sleep_until(1.6)
    lit = s.screenshot("first_light")
    check(lit.lit_count(829, 60, 849, 80) >= 300, "the first start light is not lit after 1.6 s")
    check(lit.lit_count(20, 60, 240, 345) >= 1500, "the tower shows no text")
    sleep_until(2.1)
    cover = s.host(0, 40, 900, 320)
    sleep_until(2.6)
    top = s.top_windows()[-1]
    check(top["id"] == race["id"], f"the window mapped over the race, {top['name']!r}, stays over it")
    after = s.screenshot("uncovered")
    tower = after.lit_count(20, 60, 240, 345)
    check(tower >= 1500, f"the tower's text did not come back after the expose ({tower} lit pixels)")
    first_light = after.lit_count(829, 60, 849, 80)
    check(first_light == 0, f"the first start light was drawn again after the expose ({first_light} lit pixels)")
    s.destroy_host(cover)
    check(saver.running(), "the saver ended")
