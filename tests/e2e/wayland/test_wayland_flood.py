"""A flood of pointer moves along one axis makes no frame: the race keeps
the compositor's refresh, and a key still ends it at once."""

import threading
import time

from harness_wayland import check, e2e
from race_watch import POLE, car_top


@e2e(screen=(1024, 768), group="wayland_flood", cost=15)
def test_wayland_pointer_flood_adds_no_frame(s):
    s.warp(300, 600)
    saver = s.saver()
    shown = s.wait_race_shown()
    # Back and forth along x: hundreds of moves, none that ends the saver.
    words = ["move 1 0"] + ["sleep 4", "move -1 0", "sleep 4", "move 1 0"] * 150
    flood = threading.Thread(target=s.pointer, args=words)
    time.sleep(max(0.0, shown + 7.2 - time.monotonic()))
    flood.start()
    first = s.screenshot("rise1")
    time.sleep(0.8)
    second = s.screenshot("rise2")
    flood.join(20)
    check(saver.running(), f"the flood ended the saver: {s.stderr_of(saver)!r}")
    y1, y2 = car_top(first, POLE[0]), car_top(second, POLE[0])
    check(y1 is not None and y2 is not None, f"no car in the pole's lane ({y1}, {y2})")
    fps = (y1 - y2) / 2 / (second.taken_at - first.taken_at)
    check(40 <= fps <= 80, f"under the flood the car rose at {fps:.0f} frames/s, expected the 60 Hz refresh")
    pressed = s.key("a")
    check(saver.wait_end(3), "a key did not end the saver after the flood")
    s.note(f"under a pointer flood: {fps:.0f} frames/s, key to exit {time.monotonic() - pressed:.2f} s")
