"""The native program full screen under a flood of X events: one-axis
pointer moves, and a window mapped and unmapped over the race (see flood)."""

from flood import POINTER_ROW, POINTER_START, check_floods
from harness_native import SAVER_CAPTION, check, e2e


@e2e(screen=(1024, 768), group="native_race", cost=60)
def test_native_flood_adds_no_frame(s):
    def start():
        # Where the pointer is when the window shows arms the pointer rule.
        s.place_pointer(POINTER_START, POINTER_ROW)
        saver = s.saver()
        appeared = s.wait_x_window(SAVER_CAPTION, timeout=25)
        check(appeared is not None, "the race window did not appear")
        return saver, appeared

    check_floods(s, start, lambda: s.xdotool("key", "a"))
