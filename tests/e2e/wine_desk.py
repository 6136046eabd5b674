"""korvix.scr's full-screen saver under Wine as the shared full-screen rules
(fullscreen_rules) see it."""

import fullscreen_rules
from harness import DESIGN_CAPTION, PASSWORD_CAPTION, PREVIEW_CAPTION, SAVER_CAPTION, SETTINGS_CAPTION, check

# A synthetic pointer-move reaches a new window about 70 ms after it appears;
# wait well past that before the input under test.
SETTLE = 1.0


class WineDesk(fullscreen_rules.Desk):
    settle = SETTLE

    def start(self, s):
        saver = s.saver("/s")
        s.require_window(SAVER_CAPTION, timeout=20)
        return saver

    def press_key(self, s, key):
        s.key(key, title=SAVER_CAPTION)

    def race_window_shown(self, s):
        return bool(s.windows(SAVER_CAPTION, children=False))

    def check_ended_cleanly(self, s, saver, what):
        check(not s.windows(SAVER_CAPTION, children=False, visible=False), f"a saver window is left after {what}")

    def second_starts(self):
        return (["/s"], ["/c"], ["/a"], ["/p", "1234"])

    def check_only_the_first(self, s, arguments):
        found = s.windows(SAVER_CAPTION, children=False, visible=False)
        check(len(found) == 1, f"{len(found)} windows titled {SAVER_CAPTION!r} after a second start with {arguments}")
        for title in (SETTINGS_CAPTION, PASSWORD_CAPTION, PREVIEW_CAPTION, DESIGN_CAPTION):
            check(not s.windows(title, children=False, visible=False),
                  f"a start with {arguments} beside a full-screen saver opened {title!r}")


DESK = WineDesk()
