"""korvix on one output of a headless sway, seen through grim: the start
lights, the grid and the tower, a car rising at the compositor's refresh,
and a key by wtype that ends it."""

import time

from harness_wayland import background_share, black_share, check, e2e, wait_for
from race_watch import (POLE, car_top, check_grid_and_tower, check_lights_come_on_right_to_left,
                        screenshots_until)


@e2e(screen=(1024, 768), group="wayland_race", cost=25)
def test_wayland_race_start_and_key(s):
    # swaybg draws the desk's colour a moment after the compositor is up.
    check(wait_for(lambda: background_share(s.screenshot("before")) > 0.9, 5, every=0.1),
          "the desk does not show its background before the start")
    saver = s.saver()
    shown = s.wait_race_shown()

    with s.part("start_lights"):
        shots = screenshots_until(s, shown + 7.5)
        check(len(shots) >= 20, f"only {len(shots)} screenshots in 7 s")
        check_lights_come_on_right_to_left(shots, shown)

    with s.part("grid_and_tower"):
        during = check_grid_and_tower(shots, shown)
        check(black_share(during[len(during) // 2]) > 0.85, "the race's output is not black around the race")

    with s.part("car_rises_at_the_refresh"):
        time.sleep(max(0.0, shown + 7.3 - time.monotonic()))
        first = s.screenshot("rise1")
        time.sleep(0.8)
        second = s.screenshot("rise2")
        y1, y2 = car_top(first, POLE[0]), car_top(second, POLE[0])
        check(y1 is not None and y2 is not None, f"no car in the pole's lane ({y1}, {y2})")
        fps = (y1 - y2) / 2 / (second.taken_at - first.taken_at)
        check(40 <= fps <= 80, f"the car rose {y1 - y2} px in {second.taken_at - first.taken_at:.2f} s: "
                               f"{fps:.0f} frames/s, expected near the 60 Hz refresh")

    with s.part("key_ends_it"):
        check(saver.running(), f"the saver ended by itself: {s.stderr_of(saver)}")
        s.key("a")
        check(saver.wait_end(3), "a key did not end the saver")
        check(saver.popen.returncode == 0, f"the saver ended with status {saver.popen.returncode}")
        deadline = time.monotonic() + 3
        while background_share(s.screenshot()) < 0.9 and time.monotonic() < deadline:
            time.sleep(0.05)
        check(background_share(s.screenshot("after")) > 0.9, "the saver's surface stayed after the end")
