"""Dismissal of the full-screen saver and of the unprepared window: keys, mouse
buttons and the pointer-movement rule; no input, no ending."""

import time

import fullscreen_rules
from harness import DESIGN_CAPTION, check, e2e
from wine_desk import DESK, SETTLE


@e2e(cost=12)
def test_key_ends_fullscreen(s):
    fullscreen_rules.keys_end_it(s, DESK)


@e2e(cost=14)
def test_mouse_buttons_end_fullscreen(s):
    fullscreen_rules.mouse_buttons_end_it(s, DESK)


@e2e(cost=14)
def test_pointer_movement_rule(s):
    fullscreen_rules.pointer_movement_rule(s, DESK)


@e2e(cost=14)
def test_fullscreen_survives_without_input(s):
    fullscreen_rules.survives_without_input(s, DESK)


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
