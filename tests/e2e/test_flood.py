"""korvix.scr full screen under a flood of X events: one-axis pointer moves,
and a window mapped and unmapped over the race (see flood)."""

from flood import POINTER_ROW, POINTER_START, check_floods
from harness import SAVER_CAPTION, check, e2e


@e2e(screen=(1024, 768), group="race", cost=90)
def test_flood_adds_no_frame(s):
    def start():
        s.place_pointer(POINTER_START, POINTER_ROW)
        saver = s.saver("/s")
        appeared = s.wait_x_window(SAVER_CAPTION, timeout=25)
        check(appeared is not None, "the race window did not appear")
        return saver, appeared

    check_floods(s, start, lambda: s.key("a", title=SAVER_CAPTION))
