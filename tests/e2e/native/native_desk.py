"""The native program's full-screen saver on X11 as the shared full-screen
rules (fullscreen_rules) see it."""

import fullscreen_rules
from harness_native import SAVER_CAPTION, check


class NativeDesk(fullscreen_rules.Desk):
    # The window is mapped and has taken the keyboard and the pointer well
    # before this; the input under test comes after it.
    settle = 0.5
    quiet = 0.5
    alone = 5
    end_within = 3
    second_start_within = 5
    keys = ("a", "Escape", "shift")
    buttons = fullscreen_rules.Desk.buttons + (("2", "over the clock", (60, 20)),)

    def start(self, s):
        saver = s.saver()
        s.require_top_window(SAVER_CAPTION)
        return saver

    def press_key(self, s, key):
        s.xdotool("key", key)

    def race_window_shown(self, s):
        return bool(s.top_windows(SAVER_CAPTION))

    def check_ended_cleanly(self, s, saver, what):
        check(saver.popen.returncode == 0, f"the saver ended on {what} with status {saver.popen.returncode}")
        check(not s.top_windows(SAVER_CAPTION, mapped=False), f"a saver window is left after {what}")
        check(not s.keyboard_taken(), f"the keyboard is still taken after {what}")
        check(s.cursor_pixels() > 0, f"the pointer is still hidden after {what}")

    def second_starts(self):
        return ([], ["/s"], ["/c"], ["/a"])

    def check_only_the_first(self, s, arguments):
        check(len(s.top_windows(SAVER_CAPTION, mapped=False)) == 1, f"two race windows after {arguments}")


DESK = NativeDesk()
