"""Dismissal of the native full-screen saver: keys, mouse buttons and the
pointer-movement rule; no input, no ending."""

import time

from harness_native import SAVER_CAPTION, check, e2e

# The window is mapped and has taken the keyboard and the pointer well
# before this; the input under test comes after it.
SETTLE = 0.5


def start_fullscreen(s, pointer=(5, 5)):
    s.place_pointer(*pointer)
    saver = s.saver()
    s.require_top_window(SAVER_CAPTION)
    time.sleep(SETTLE)
    check(saver.running(), "the saver ended before any input")
    return saver


def check_ends(s, saver, what, timeout=3):
    check(saver.wait_end(timeout), f"{what} did not end the saver within {timeout} s")
    check(saver.popen.returncode == 0, f"the saver ended on {what} with status {saver.popen.returncode}")
    check(not s.top_windows(SAVER_CAPTION, mapped=False), f"a saver window is left after {what}")
    check(not s.keyboard_taken(), f"the keyboard is still taken after {what}")
    check(s.cursor_pixels() > 0, f"the pointer is still hidden after {what}")


@e2e(cost=4)
def test_native_key_ends_fullscreen(s):
    for key in ("a", "Escape", "shift"):
        saver = start_fullscreen(s)
        s.xdotool("key", key)
        check_ends(s, saver, f"the key {key}")


@e2e(cost=4)
def test_native_mouse_buttons_end_fullscreen(s):
    for button, where, pointer in (("1", "on the black area", (700, 650)), ("3", "over the timing tower", (120, 200)),
                                   ("2", "over the clock", (60, 20))):
        saver = start_fullscreen(s, pointer=pointer)
        s.xdotool("click", button)
        check_ends(s, saver, f"button {button} {where}")


@e2e(cost=6)
def test_native_pointer_movement_rule(s):
    saver = start_fullscreen(s, pointer=(500, 500))
    s.xdotool("mousemove", "530", "500")
    time.sleep(0.5)
    check(saver.running(), "a movement along X only ended the saver")
    s.xdotool("mousemove", "530", "540")
    time.sleep(0.5)
    check(saver.running(), "a movement along Y only ended the saver")
    s.xdotool("mousemove", "560", "580")
    check_ends(s, saver, "a movement in both X and Y")


@e2e(cost=8)
def test_native_fullscreen_survives_without_input(s):
    saver = start_fullscreen(s)
    time.sleep(5)
    check(saver.running(), "the saver ended within 5 s without any input")
    check(s.top_windows(SAVER_CAPTION), "the race window went away without any input")
