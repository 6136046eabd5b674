"""korvix.html in headless Chromium, seen through the page's screenshots:
the start lights coming on right to left, the grid and the tower, the race
clock running once the lights are out, a car rising frame by frame, and a
key that ends the race and leaves the "race ended" card."""

import time

from harness_web import check, e2e, wait_for
from race_watch import (CAR_W, TOWER_AREA, car_top, check_grid_and_tower, check_lights_come_on_right_to_left,
                        screenshots_until)

CLOCK_AREA = (20, 7, 167, 40)  # Label1 as the full-screen layout places it


def area_bytes(image, x0, y0, x1, y1):
    return b"".join(image.data[(y * image.width + x0) * 3:(y * image.width + x1) * 3] for y in range(y0, y1))


@e2e(screen=(1024, 768), group="web_race", cost=20)
def test_web_race_start_and_key(s):
    shown = s.open_page()

    with s.part("start_lights"):
        shots = screenshots_until(s, shown + 7.5)
        check(len(shots) >= 10, f"only {len(shots)} screenshots in 7.5 s")
        check_lights_come_on_right_to_left(shots, shown)

    with s.part("grid_and_tower"):
        during = check_grid_and_tower(shots, shown)

    with s.part("clock_runs"):
        stopped = area_bytes(during[0], *CLOCK_AREA)
        check(stopped == area_bytes(during[-1], *CLOCK_AREA), "the clock moved during the start lights")
        first = s.screenshot("clock1")
        time.sleep(1.0)
        second = s.screenshot("clock2")
        check(first.lit_count(*CLOCK_AREA) >= 100, "the clock shows too few lit pixels")
        check(area_bytes(first, *CLOCK_AREA) != stopped, "the clock still shows the start lights' time")
        check(area_bytes(first, *CLOCK_AREA) != area_bytes(second, *CLOCK_AREA),
              "the clock shows the same time a second later")

    with s.part("car_rises"):
        first = s.screenshot("rise1")
        time.sleep(0.8)
        second = s.screenshot("rise2")
        lanes = [x for x in range(0, 1024 - CAR_W, 4) if car_top(first, x) is not None]
        check(lanes, "no car in view after the start")
        risen = [x for x in lanes if car_top(second, x) is not None and car_top(second, x) < car_top(first, x)]
        check(risen, f"no car rose in 0.8 s (cars seen at x={lanes[:6]})")

    with s.part("key_ends_it"):
        check(not s.ended(), "the race ended by itself")
        s.key("a")
        check(wait_for(s.ended, 5, every=0.05), "a key did not end the race")
        card = s.screenshot("ended")
        check(card.lit_count(412, 334, 612, 434) >= 150, "the 'race ended' card shows no text")
        check(card.lit_count(0, 0, 300, 330) == 0, "the race still shows beside the card")
        check(s.evaluate("document.getElementById('ended').textContent") == "race ended",
              "the card does not say 'race ended'")
        check(s.evaluate("document.body.style.cursor") == "", "the pointer stays hidden after the end")


@e2e(screen=(1024, 768), group="web_race", cost=10)
def test_web_race_goes_on_at_a_resized_page(s):
    shown = s.open_page()
    time.sleep(max(0.0, shown + 1.5 - time.monotonic()))
    s.resize(800, 600)
    check(wait_for(lambda: s.evaluate("document.getElementById('race').width") == 800, 5, every=0.05),
          "the canvas did not take the page's new width")
    # The lights of the seconds after the change stand at 80 % of the new width and one
    # twentieth apart, right to left, and the tower is drawn again.
    lefts = [800 * k // 20 for k in (14, 13, 12)]
    time.sleep(max(0.0, shown + 5.1 - time.monotonic()))
    shots = screenshots_until(s, shown + 6.5)
    lit = [[shot.is_red(left + 20, 70) for left in lefts] for shot in shots]
    check([True] * 3 in lit, f"the lights at x={lefts} never all lit after the change: {lit}")
    check(shots[0].lit_count(*TOWER_AREA) >= 1500, "the timing tower was not drawn again")
    check(not s.ended(), "a resized page ended the race")
