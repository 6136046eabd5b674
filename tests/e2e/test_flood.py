"""korvix.scr full screen under floods: of X events (one-axis pointer moves,
and a window mapped and unmapped over the race, see flood), and of messages
another Windows program sends the race window as fast as it can: repaints,
timers, setting changes and pointer moves that stay where the pointer is."""

import json
import subprocess

from flood import POINTER_ROW, POINTER_START, SECOND_LOOK, X_FLOODS, check_floods
from harness import SAVER_CAPTION, check, e2e

# Long enough to outlast the race's looks and the key; it ends sooner with
# the window it floods.
WINE_FLOOD_SECONDS = int(SECOND_LOOK) + 6
# Such a flood goes through wineserver, which the saver needs too: on a
# loaded machine it may cost a few frames a second.
WINE_FLOOD_FPS_COST = 12


class WineFlood:
    """probe.exe flooding the race window with one kind of message."""

    def __init__(self, s, kind):
        found = s.probe("find", "--title", SAVER_CAPTION)["hwnds"]
        check(found, "no race window to flood")
        self.process = s.start(["wine", s.windows_path("probe.exe"), "flood", "--hwnd", str(found[0]), "--kind",
                                kind, "--seconds", str(WINE_FLOOD_SECONDS)], f"probe flood {kind}",
                               stdout=subprocess.PIPE, cwd=str(s.worker.bin))
        self.answer = {}

    def stop(self):
        try:
            out, _ = self.process.popen.communicate(timeout=WINE_FLOOD_SECONDS + 10)
        except subprocess.TimeoutExpired:
            self.process.stop()
            return
        lines = [line for line in out.decode("utf-8", "replace").splitlines() if line.startswith("{")]
        self.answer = json.loads(lines[-1]) if lines else {}

    def per_second(self):
        return self.answer.get("per_second", 0)


WINE_FLOODS = [(f"{kind}_messages", lambda s, kind=kind: WineFlood(s, kind), WINE_FLOOD_FPS_COST)
               for kind in ("invalidate", "timer", "setting", "mousemove")]


@e2e(screen=(1024, 768), group="race", cost=150)
def test_flood_adds_no_frame_and_starves_none(s):
    def start():
        s.place_pointer(POINTER_START, POINTER_ROW)
        saver = s.saver("/s")
        appeared = s.wait_x_window(SAVER_CAPTION, timeout=25)
        check(appeared is not None, "the race window did not appear")
        return saver, appeared

    check_floods(s, start, lambda: s.key("a", title=SAVER_CAPTION), X_FLOODS + WINE_FLOODS)
