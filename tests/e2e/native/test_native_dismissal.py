"""Dismissal of the native full-screen saver: keys, mouse buttons and the
pointer-movement rule; no input, no ending."""

import fullscreen_rules
from harness_native import e2e
from native_desk import DESK




@e2e(cost=4)
def test_native_key_ends_fullscreen(s):
    fullscreen_rules.keys_end_it(s, DESK)


@e2e(cost=4)
def test_native_mouse_buttons_end_fullscreen(s):
    fullscreen_rules.mouse_buttons_end_it(s, DESK)


@e2e(cost=6)
def test_native_pointer_movement_rule(s):
    fullscreen_rules.pointer_movement_rule(s, DESK)


@e2e(cost=8)
def test_native_fullscreen_survives_without_input(s):
    fullscreen_rules.survives_without_input(s, DESK)
