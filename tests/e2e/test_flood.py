"""korvix.scr full screen under floods: of X events (one-axis pointer moves,
and a window mapped and unmapped over the race, see flood), and of messages
another Windows program sends the race window as fast as it can: repaints,
timers, setting changes and pointer moves that stay where the pointer is."""

import json
import subprocess
import time

from flood import POINTER_ROW, POINTER_START, SECOND_LOOK, X_FLOODS, check_floods
from harness import SAVER_CAPTION, check, children_by_class, e2e

# Long enough to outlast the race's looks and the key; it ends sooner with
# the window it floods.
WINE_FLOOD_SECONDS = int(SECOND_LOOK) + 6
# Such a flood goes through wineserver, which the saver needs too: on a
# loaded machine it may cost a few frames a second.
WINE_FLOOD_FPS_COST = 12


class WineFlood:
    """probe.exe flooding the race window with one kind of message."""

    def __init__(self, s, kind, seconds=WINE_FLOOD_SECONDS):
        self.seconds = seconds
        found = s.probe("find", "--title", SAVER_CAPTION)["hwnds"]
        check(found, "no race window to flood")
        self.process = s.start(["wine", s.windows_path("probe.exe"), "flood", "--hwnd", str(found[0]), "--kind",
                                kind, "--seconds", str(seconds)], f"probe flood {kind}",
                               stdout=subprocess.PIPE, cwd=str(s.worker.bin))
        self.answer = {}

    def stop(self):
        try:
            out, _ = self.process.popen.communicate(timeout=self.seconds + 10)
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


# Once the race runs (some 6.3 s after the window appeared), the repaints
# wait for the frames; each frame makes every window's that waits.
REPAINT_FLOOD_FROM = 7.0
REPAINT_FLOOD_SECONDS = 12
# A frame comes every 17 ms; a loaded machine may hold one back a while.
CHILD_REPAINT_SECONDS = 3


@e2e(screen=(1024, 768), group="race", cost=30)
def test_children_repainted_under_a_repaint_flood(s):
    """The race window is invalidated again and again from outside: the
    timing tower and the clock, windows of their own inside it, are still
    repainted when they ask, and the race goes on."""
    s.place_pointer(POINTER_START, POINTER_ROW)
    saver = s.saver("/s")
    appeared = s.wait_x_window(SAVER_CAPTION, timeout=25)
    check(appeared is not None, "the race window did not appear")
    race = s.require_window(SAVER_CAPTION)
    controls = children_by_class(race, "ListBox") + children_by_class(race, "Static")
    check(len(controls) == 3, f"children {[c['class'] for c in race.get('children', [])]}, expected the "
                              f"tower and two labels")
    time.sleep(max(0.0, appeared + REPAINT_FLOOD_FROM - time.monotonic()))
    flood = WineFlood(s, "invalidate", seconds=REPAINT_FLOOD_SECONDS)
    try:
        time.sleep(1.0)
        waits = {}
        for control in controls:
            answer = s.probe("repaint", "--hwnd", str(control["hwnd"]), "--seconds", str(CHILD_REPAINT_SECONDS),
                             timeout=CHILD_REPAINT_SECONDS + 30)
            waits[control["class"]] = waits.get(control["class"], []) + [answer]
        check(saver.running(), "the saver ended under the repaint flood")
        s.key("a", title=SAVER_CAPTION)
        check(saver.wait_end(5), "a key did not end the saver within 5 s under the repaint flood")
    finally:
        flood.stop()
    check(flood.per_second() > 0, "the repaint flood sent nothing")
    for name, answers in waits.items():
        for answer in answers:
            check(answer.get("asked"), f"a {name} could not be invalidated: {answer}")
            check(answer.get("repainted"), f"a {name} was not repainted within {CHILD_REPAINT_SECONDS} s under "
                                           f"{flood.per_second():.0f} repaints/s of the race window")
    s.note("children repainted after " + ", ".join(f"{name} {a['ms']:.0f} ms" for name, answers in waits.items()
                                                  for a in answers) + f" under {flood.per_second():.0f} repaints/s")
