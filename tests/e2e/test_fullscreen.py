"""Full-screen start (/s): the race window, its layout, the single-instance rule,
and the unprepared window of an unknown switch."""

import fullscreen_rules
from harness import DESIGN_CAPTION, SAVER_CAPTION, check, children_by_class, describe, e2e, near, px, size_of
from race_watch import SPRITE_BOXES
from wine_desk import DESK

# Twips (left, top, width, height) of the text displays after the full-screen
# layout; at 15 twips a pixel: clock 20,7 147x33, banner 20,40 133x33,
# tower 20,60 353x293.
CLOCK = (300, 100, 2200, 500)
BANNER = (300, 600, 2000, 500)
TOWER = (300, 900, 5300, 4400)


def check_place(control, twips, what, check_height=True):
    left, top, width, height = (px(v) for v in twips)
    x, y = control["pos"][0], control["pos"][1]
    w, h = size_of(control["pos"])
    check(near(x, left) and near(y, top), f"{what} at {x},{y}, expected {left:.0f},{top:.0f}")
    check(near(w, width), f"{what} is {w} px wide, expected {width:.0f}")
    if check_height:
        check(near(h, height), f"{what} is {h} px high, expected {height:.0f}")


def check_fullscreen_window(s, switch):
    width, height = s.screen
    s.place_pointer(3, 3)
    saver = s.saver(switch)
    window = s.require_window(SAVER_CAPTION)
    check(window["rect"] == [0, 0, width, height], f"window rect {window['rect']}, expected the whole "
                                                   f"{width}x{height} screen")
    check(window["client"] == [width, height], f"client area {window['client']}, expected {width}x{height}")
    check(window["visible"], "the race window is not visible")
    check(window["flags"]["topmost"], "the race window is not topmost")
    check(not window["flags"]["caption"] and not window["flags"]["thickframe"],
          f"the race window has a frame or title bar (style {window['style']:#x})")
    statics = children_by_class(window, "Static")
    lists = children_by_class(window, "ListBox")
    check(len(statics) == 2 and len(lists) == 1,
          f"children {[c['class'] for c in window['children']]}, expected 2 Static and 1 ListBox")
    # The clock is the label above the banner.
    clock, banner = sorted(statics, key=lambda c: c["pos"][1])
    check_place(clock, CLOCK, "clock label")
    check_place(banner, BANNER, "lap banner")
    check_place(lists[0], TOWER, "timing tower")
    check(not lists[0]["enabled"], "the timing tower list is enabled; it must never take the focus")
    # The sprite boxes are real child windows too: hidden, each sized to its picture.
    pictures = children_by_class(window, "KorvixPicture")
    sizes = sorted(tuple(size_of(p["pos"])) for p in pictures)
    check(sizes == SPRITE_BOXES, f"sprite boxes {sizes}, expected {SPRITE_BOXES}: the light, then the cars")
    check(not any(p["visible"] for p in pictures), "a sprite box is visible during the race")
    # One monitor, so no cover window: the race window is the only one shown.
    shown = s.probe("list", "--visible", "--pid", str(window["pid"]))["windows"]
    check([w["hwnd"] for w in shown] == [window["hwnd"]],
          f"top-level windows shown by the saver: {[(w['class'], w['rect']) for w in shown]}")
    cursor = s.cursor()
    check(not cursor["showing"], "the cursor is showing over the full-screen saver")
    check(saver.running(), "the saver ended by itself")


@e2e(screen=(1024, 768), cost=12)
def test_fullscreen_window_1024x768(s):
    check_fullscreen_window(s, "/s")


@e2e(screen=(1280, 1024), cost=14)
def test_fullscreen_window_1280x1024_upper_case_switch(s):
    check_fullscreen_window(s, "/S")


@e2e(cost=25)
def test_second_start_beside_fullscreen_ends(s):
    fullscreen_rules.second_start_ends(s, DESK)


@e2e(cost=10)
def test_unknown_switch_gives_design_window(s):
    s.place_pointer(600, 700)
    saver = s.saver("/x")
    window = s.require_window(DESIGN_CAPTION)
    check(near(window["client"][0], px(5916)) and near(window["client"][1], px(4968)),
          f"client {window['client']}, expected 394x331 (5916x4968 twips)")
    check(window["visible"], "the design-size window is not visible")
    check(window["flags"]["topmost"], "the design-size window is not topmost")
    check(not s.windows(SAVER_CAPTION, children=False, visible=False), "an unknown switch started a race window")
    # Controls at their design places, and empty.
    statics = children_by_class(window, "Static")
    lists = children_by_class(window, "ListBox")
    check(len(statics) == 2 and len(lists) == 1, f"children of {describe(window)}: "
                                                 f"{[c['class'] for c in window['children']]}")
    clock, banner = sorted(statics, key=lambda c: c["pos"][1])
    check_place(clock, (180, 180, 2220, 420), "clock label at design")
    check_place(banner, (225, 675, 1185, 240), "lap banner at design")
    check_place(lists[0], (360, 1800, 1332, 564), "tower at design", check_height=False)
    check(clock["text"] == "" and banner["text"] == "", f"labels not empty: {clock['text']!r}, "
                                                         f"{banner['text']!r}")
    check(lists[0].get("rows") == [], f"tower not empty: {lists[0].get('rows')}")
    check(s.cursor()["showing"], "the cursor was hidden by an unknown switch")
    check(saver.running(), "the design-size window ended by itself")
