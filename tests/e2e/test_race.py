"""One full-screen run of korvix.scr at 1024x768, watched from the start
sequence to the first timed lap (see race_watch)."""

from harness import SAVER_CAPTION, check, children_by_class, e2e
from race_watch import watch_race


def read_displays(s):
    """(clock text, banner text, tower rows) of the race window."""
    window = s.windows(SAVER_CAPTION)
    check(window, "the race window is gone")
    window = window[0]
    statics = sorted(children_by_class(window, "Static"), key=lambda c: c["pos"][1])
    lists = children_by_class(window, "ListBox")
    check(len(statics) == 2 and len(lists) == 1, "the race window lost its labels or its list")
    return statics[0]["text"], statics[1]["text"], lists[0].get("rows") or []


@e2e(screen=(1024, 768), group="race", cost=130)
def test_race_run(s):
    s.place_pointer(2, 2)
    saver = s.saver("/s")
    appeared = s.wait_x_window(SAVER_CAPTION, timeout=25)
    check(appeared is not None, "the race window did not appear")
    watch_race(s, saver, appeared, lambda: read_displays(s),
               lambda: len(s.windows(SAVER_CAPTION, children=False)))
