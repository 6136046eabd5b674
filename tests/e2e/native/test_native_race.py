"""The native program full screen at 1024x768, watched from the start
sequence to the first timed lap (see race_watch)."""

from harness_native import SAVER_CAPTION, check, displays_of, e2e
from race_watch import watch_race


def read_displays(s):
    """(clock text, banner text, tower rows) of the race window."""
    window = s.top_windows(SAVER_CAPTION)
    check(window, "the race window is gone")
    return displays_of(window[0])


@e2e(screen=(1024, 768), group="native_race", cost=130)
def test_native_race_run(s):
    s.place_pointer(2, 2)
    saver = s.saver()
    appeared = s.wait_x_window(SAVER_CAPTION, timeout=25)
    check(appeared is not None, "the race window did not appear")
    watch_race(s, saver, appeared, lambda: read_displays(s),
               lambda: len(s.top_windows(SAVER_CAPTION)))
