"""Dismissal of the full-screen saver and of the unprepared window: keys, mouse
buttons and the pointer-movement rule; no input, no ending."""

import time

from harness import DESIGN_CAPTION, SAVER_CAPTION, check, e2e

# A synthetic pointer-move reaches a new window about 70 ms after it appears;
# wait well past that before the input under test.
SETTLE = 1.0


def start_fullscreen(s, pointer=(5, 5)):
    s.place_pointer(*pointer)
    saver = s.saver("/s")
    s.require_window(SAVER_CAPTION, timeout=20)
    time.sleep(SETTLE)
    check(saver.running(), "the saver ended before any input")
    return saver


def check_ends(s, saver, what, timeout=5):
    check(saver.wait_end(timeout), f"{what} did not end the saver within {timeout} s")
    check(not s.windows(SAVER_CAPTION, children=False, visible=False), f"a saver window is left after {what}")


@e2e(cost=12)
def test_key_ends_fullscreen(s):
    for key in ("a", "Escape"):
        saver = start_fullscreen(s)
        s.key(key, title=SAVER_CAPTION)
        check_ends(s, saver, f"the key {key}")


@e2e(cost=14)
def test_mouse_buttons_end_fullscreen(s):
    saver = start_fullscreen(s, pointer=(700, 650))
    s.xdotool("click", "1")
    check_ends(s, saver, "a left click on the black area")
    # The tower list is disabled; a press over it still ends the saver.
    saver = start_fullscreen(s, pointer=(120, 200))
    s.xdotool("click", "3")
    check_ends(s, saver, "a right click over the timing tower")


@e2e(cost=14)
def test_pointer_movement_rule(s):
    saver = start_fullscreen(s, pointer=(500, 500))
    s.xdotool("mousemove", "530", "500")
    time.sleep(1.0)
    check(saver.running(), "a movement along X only ended the saver")
    s.xdotool("mousemove", "530", "540")
    time.sleep(1.0)
    check(saver.running(), "a movement along Y only ended the saver")
    s.xdotool("mousemove", "560", "580")
    check_ends(s, saver, "a movement in both X and Y")


@e2e(cost=14)
def test_fullscreen_survives_without_input(s):
    saver = start_fullscreen(s)
    time.sleep(10)
    check(saver.running(), "the saver ended within 10 s without any input")
    check(s.windows(SAVER_CAPTION, children=False), "the race window went away without any input")


@e2e(cost=12)
def test_unknown_switch_window_ends_on_input(s):
    s.place_pointer(1000, 740)
    saver = s.saver("/x")
    s.require_window(DESIGN_CAPTION)
    time.sleep(SETTLE)
    window = s.windows(DESIGN_CAPTION, children=False)[0]
    check(saver.running(), "the design-size window ended before any input")
    # Over the window, so the movement rule applies to it.
    left, top = window["rect"][0], window["rect"][1]
    s.xdotool("mousemove", str(left + 100), str(top + 150))
    s.xdotool("mousemove", str(left + 160), str(top + 200))
    check(saver.wait_end(5), "a movement in both X and Y over the design-size window did not end it")
    s.place_pointer(1000, 740)
    saver = s.saver("-s")
    s.require_window(DESIGN_CAPTION)
    time.sleep(SETTLE)
    s.key("space", title=DESIGN_CAPTION)
    check(saver.wait_end(5), "a key did not end the design-size window of the switch -s")
