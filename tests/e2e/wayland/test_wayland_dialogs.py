"""The settings and password dialogs on Wayland: a window of their own of
the dialog's size, in the system's grey with its texts; OK ends the
program, closing the window shows the blank race window, which a key ends."""

import json
import time

from harness_wayland import black_share, check, e2e

SETTINGS_CAPTION = "Korvixｽｸﾘｰﾝｾｰﾊﾞ1999：設定"
PASSWORD_CAPTION = "ﾊﾟｽﾜｰﾄﾞ設定"
OK_CENTRE = (round((2700 + 650 / 2) / 15), round((750 + 250 / 2) / 15))  # in the dialog's pixels
GREY = (0xF0, 0xF0, 0xF0)


def dialog_window(s, caption, timeout=5):
    """The dialog's content rectangle (x, y, width, height) on the desk."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pending = [json.loads(s.compositor.swaymsg("-t", "get_tree", "-r"))]
        while pending:
            node = pending.pop()
            if node.get("app_id") == "korvix" and node.get("name") == caption:
                rect, inner = node["rect"], node["window_rect"]
                return rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"]
            pending.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        time.sleep(0.05)
    return None


def grey_and_text(shot, x, y, width, height):
    grey = dark = 0
    for py in range(y, y + height):
        for px in range(x, x + width):
            pixel = shot.pixel(px, py)
            grey += pixel == GREY
            dark += max(pixel) < 100
    return grey / (width * height), dark


@e2e(screen=(1024, 768), group="wayland_dialogs", cost=8)
def test_wayland_dialogs_ok_ends_the_program(s):
    for switch, caption in [("/c", SETTINGS_CAPTION), ("/a", PASSWORD_CAPTION)]:
        with s.part(switch.strip("/")):
            saver = s.saver("--wayland", switch)
            window = dialog_window(s, caption)
            check(window is not None, f"no window titled {caption!r}: {s.stderr_of(saver)!r}")
            x, y, width, height = window
            check((width, height) in ((247, 70), (255, 70)), f"the dialog is {width}x{height}")
            time.sleep(0.3)
            grey, dark = grey_and_text(s.screenshot(output=None), x, y, width, height)
            check(grey > 0.6 and dark > 100, f"the dialog shows {grey:.0%} grey and {dark} dark pixels")
            s.warp(x + OK_CENTRE[0] - 1, y + OK_CENTRE[1])
            s.pointer("move 1 0", "sleep 100", "button")
            check(saver.wait_end(3), "OK did not end the program")
            check(saver.popen.returncode == 0, f"status {saver.popen.returncode}")


@e2e(screen=(1024, 768), group="wayland_dialogs", cost=8)
def test_wayland_dialog_closed_shows_the_blank_window(s):
    saver = s.saver("--wayland", "/c")
    check(dialog_window(s, SETTINGS_CAPTION) is not None, "no settings dialog")
    s.compositor.swaymsg("[app_id=korvix]", "kill")
    deadline = time.monotonic() + 5
    while black_share(s.screenshot()) < 0.99 and time.monotonic() < deadline:
        check(saver.running(), f"closing the dialog ended the program: {s.stderr_of(saver)!r}")
        time.sleep(0.05)
    check(black_share(s.screenshot("blank")) > 0.99, "no blank race window after the dialog closed")
    s.key("a")
    check(saver.wait_end(3) and saver.popen.returncode == 0, f"a key gave status {saver.popen.returncode}")
