"""One full-screen race watched from the start sequence to the first timed
lap: the grid list, the start lights, the grid cars, the running clock, the
lap banner and time rows, and the frame rate shown by a rising car. Shared by
korvix.scr under Wine and the native program, which differ only in how their
windows are read."""

import re
import threading
import time

import race_constants
from harness import TestFailure, check, wait_for

LIGHT_LEFTS = (819, 768, 717, 666, 614)  # first light first, at 1024 px wide
LIGHT_TOP = race_constants.LIGHT_TOP_PIXELS
LIGHT_SIZE = race_constants.START_LIGHT_SIZE
POLE = (819, 400)  # grid slot 0: left edge, top edge
SLOT1 = (614, 600)  # grid slot 1
CAR_W, CAR_H = race_constants.CAR_SPRITE_WIDTH_PIXELS, race_constants.CAR_SPRITE_HEIGHT_PIXELS
CARS = race_constants.CAR_COUNT
# The sprite boxes' pixel sizes, smallest first: the start light, then a car a team.
SPRITE_BOXES = [(LIGHT_SIZE, LIGHT_SIZE)] + [(CAR_W, CAR_H)] * race_constants.CAR_SPRITE_COUNT
CLOCK_TEXT = re.compile(r"^\d+:\d\d:\d\d:\d\d\d$")
TIME_ROW = re.compile(r"^(\d\d)-(\d+):(\d\d):(\d\d\d)    \S")
GRID_ROW = re.compile(r"^(\d\d)-\S")


def lights_lit(image):
    """For each of the five lights, whether its disc is lit (red) at the centre."""
    lit = []
    for left in LIGHT_LEFTS:
        cx, cy = left + LIGHT_SIZE // 2, LIGHT_TOP + LIGHT_SIZE // 2
        points = [(cx + dx, cy + dy) for dx in (-4, 0, 4) for dy in (-4, 0, 4)]
        red = 0
        for x, y in points:
            r, g, b = image.pixel(x, y)
            if r >= 120 and r >= g + 50 and r >= b + 50:
                red += 1
        lit.append(red >= 3)
    return lit


def check_lights_a_second_apart(counts):
    """From (seconds, lights lit) in time order: every count of 1 to 5 was
    seen, each light about 1 s after the one before. Returns when each count
    was first seen."""
    first_seen = {}
    for at, count in counts:
        first_seen.setdefault(count, at)
    for n in range(1, 6):
        check(n in first_seen, f"never saw exactly {n} lights lit: {[(round(a, 2), c) for a, c in counts]}")
    for n in range(2, 6):
        gap = first_seen[n] - first_seen[n - 1]
        check(0.6 <= gap <= 1.4, f"light {n} came on {gap:.2f} s after light {n - 1}, expected about 1 s")
    return first_seen


TOWER_AREA = (20, 60, 240, 345)


def screenshots_until(s, moment):
    """Screenshots of session `s`, as fast as they come, until `moment`
    (monotonic seconds)."""
    shots = []
    while time.monotonic() < moment:
        shots.append(s.screenshot())
    return shots


def check_lights_come_on_right_to_left(shots, shown):
    """From screenshots of a start whose race window was shown at `shown`
    (monotonic seconds): each shows the lights lit from the right, a light
    about every second, and all are out by the last."""
    counts = []
    for shot in shots:
        lit = lights_lit(shot)
        count = sum(lit)
        check(lit == [True] * count + [False] * (5 - count),
              f"at {shot.taken_at - shown:.2f} s the lights lit are {lit}; they come on right to left, "
              f"the first at x={LIGHT_LEFTS[0]} (80 % of the width)")
        counts.append((shot.taken_at - shown, count))
    check_lights_a_second_apart(counts)
    check(counts[-1][1] == 0, "the lights did not go out")


def check_grid_and_tower(shots, shown):
    """A screenshot in the middle of the start lights shows the tower's rows
    and the first two grid cars, nothing between the grid's columns.
    Returns the screenshots taken during the lights."""
    during = [shot for shot in shots if 1.2 <= shot.taken_at - shown <= 5.5]
    check(during, "no screenshot during the start lights")
    shot = during[len(during) // 2]
    check(shot.lit_count(*TOWER_AREA) >= 1500, "the timing tower shows too few lit pixels")
    pole = shot.lit_count(POLE[0], POLE[1] + 1, POLE[0] + CAR_W, POLE[1] + 86)
    second = shot.lit_count(SLOT1[0], SLOT1[1] + 1, SLOT1[0] + CAR_W, SLOT1[1] + 86)
    check(pole >= 300 and second >= 300, f"the grid cars show {pole} and {second} lit pixels")
    check(shot.lit_count(700, 380, 780, 700) == 0, "lit pixels between the grid's columns")
    return during


def car_top(image, column):
    """Top edge of the highest car in the lane whose left edge is `column`,
    searched between the start lights' row and the pole's row."""
    return image.first_lit_row(column + 5, column + CAR_W - 5, LIGHT_TOP + LIGHT_SIZE + 2, POLE[1] + 60,
                               min_pixels=3)


def watch_race(s, saver, appeared, read_displays, race_windows):
    """Checks the race of `saver`, whose window appeared at `appeared`
    (monotonic seconds). `read_displays()` gives (clock, banner, tower rows);
    `race_windows()` counts the race windows shown."""
    # Screenshots as fast as they come for the whole start sequence, while
    # the main thread reads the displays.
    shots = []
    stop = threading.Event()

    def shoot():
        while not stop.is_set() and time.monotonic() - appeared < 7.0:
            try:
                shots.append(s.screenshot())
            except TestFailure:
                pass

    shooter = threading.Thread(target=shoot, daemon=True)
    shooter.start()

    with s.part("start_displays"):
        time.sleep(max(0.0, appeared + 2.0 - time.monotonic()))
        clock, banner, rows = read_displays()
        check(banner == "Starting Grid", f"banner during the start reads {banner!r}")
        check(clock == "0:00:00:000", f"clock during the start reads {clock!r}")
        check(len(rows) == CARS, f"the tower lists {len(rows)} rows during the start, expected {CARS}")
        numbers = [GRID_ROW.match(r).group(1) if GRID_ROW.match(r) else r for r in rows]
        check(numbers == [f"{i:02d}" for i in range(1, CARS + 1)],
              f"grid rows are not numbered 01- to {CARS}-: {rows}")
        check(len(set(r[3:] for r in rows)) == CARS, "two grid rows name the same car")

    shooter.join(15)
    stop.set()
    with s.part("start_lights"):
        check(len(shots) >= 20, f"only {len(shots)} screenshots in 8 s")
        timeline = [(shot.taken_at - appeared, lights_lit(shot)) for shot in shots]
        counts = []
        for at, lit in timeline:
            count = sum(lit)
            check(lit == [True] * count + [False] * (5 - count),
                  f"at {at:.2f} s the lights lit are {lit}; they must come on right to left, "
                  f"the first at x={LIGHT_LEFTS[0]}")
            counts.append((at, count))
        first_seen = check_lights_a_second_apart(counts)
        check(0.5 <= first_seen[1] <= 2.5, f"the first light came on {first_seen[1]:.2f} s after the window")
        peak = max(i for i, (_, c) in enumerate(counts) if c == 5)
        after = counts[peak + 1:]
        check(after and all(c == 0 for _, c in after[1:]),
              f"the lights did not all go out after the fifth: {[(round(a, 2), c) for a, c in after]}")
        out_at = after[0][0] if after[0][1] == 0 else after[1][0]
        check(0.4 <= out_at - first_seen[5] <= 1.6,
              f"the lights went out {out_at - first_seen[5]:.2f} s after the fifth came on, expected about 1 s")
        check(counts[0][1] == 0 or counts[0][0] > 1.0, "a light was lit right at the start")

    with s.part("grid_cars"):
        during = [shot for shot in shots if 1.2 <= shot.taken_at - appeared <= 5.5]
        check(during, "no screenshot during the start lights")
        for shot in during[:: max(1, len(during) // 4)]:
            pole = shot.lit_count(POLE[0], POLE[1] + 1, POLE[0] + CAR_W, POLE[1] + 86)
            second = shot.lit_count(SLOT1[0], SLOT1[1] + 1, SLOT1[0] + CAR_W, SLOT1[1] + 86)
            check(pole >= 300, f"the pole car at {POLE} shows only {pole} lit pixels")
            check(second >= 300, f"the car on slot 1 at {SLOT1} shows only {second} lit pixels")
            # Above each car, and between the columns, the track is black.
            above = shot.lit_count(POLE[0], POLE[1] - 60, POLE[0] + CAR_W, POLE[1] - 5)
            between = shot.lit_count(700, 380, 780, 700)
            check(above == 0 and between == 0, f"lit pixels where no car stands ({above}, {between})")
            check(shot.lit_count(POLE[0], POLE[1] + 86, POLE[0] + CAR_W, POLE[1] + 100) == 0,
                  "the bottom rows of the pole car's sprite are not black")

    with s.part("frame_rate"):
        # The pole pulls away about 0.3 s after the lights go out and rises
        # 2 pixels a frame; it stays in view for some 4 s at 60 frames/s.
        base = appeared + 7.3
        time.sleep(max(0.0, base - time.monotonic()))
        first = s.screenshot("rise1")
        time.sleep(0.8)
        second = s.screenshot("rise2")
        y1, y2 = car_top(first, POLE[0]), car_top(second, POLE[0])
        check(y1 is not None and y2 is not None, f"no car in the pole's lane at 7.3 s and 8.1 s ({y1}, {y2})")
        check(y2 < y1, f"the pole car did not rise: top edge {y1} then {y2}")
        fps = (y1 - y2) / 2 / (second.taken_at - first.taken_at)
        check(40 <= fps <= 80, f"the car rose {y1 - y2} px in {second.taken_at - first.taken_at:.2f} s: "
                               f"{fps:.0f} frames/s, expected near the 60 Hz refresh")

    with s.part("clock_runs"):
        clock1, banner, rows = read_displays()
        time.sleep(0.6)
        clock2, _, _ = read_displays()
        check(CLOCK_TEXT.match(clock1) and CLOCK_TEXT.match(clock2), f"clock texts {clock1!r}, {clock2!r}")
        check(clock1 != "0:00:00:000" and clock2 != clock1, f"the clock does not run: {clock1!r}, {clock2!r}")

        def ms(text):
            h, m, sec, milli = (int(v) for v in text.split(":"))
            return ((h * 60 + m) * 60 + sec) * 1000 + milli

        check(0 < ms(clock2) - ms(clock1) < 3000, f"the clock went from {clock1} to {clock2}")
        check(ms(clock1) < 8000, f"the race clock reads {clock1} some 3 s after the start")
        check(banner == "Starting Grid", f"the banner reads {banner!r} on the first lap")
        check(len(rows) == CARS, f"the tower has {len(rows)} rows after the start")

    with s.part("first_timed_lap"):
        def displays_while_running():
            check(saver.running(), "the saver ended during the race")
            return read_displays()

        clock, banner, rows = wait_for(displays_while_running, appeared + 150 - time.monotonic(), every=1.5,
                                       until=lambda displays: displays[1] != "Starting Grid")
        check(banner != "Starting Grid", "the banner still read 'Starting Grid' 150 s after the start")
        check(banner == "LAP : 01", f"after the first lap the banner reads {banner!r}, expected 'LAP : 01'")
        time.sleep(3)
        clock, banner, rows = read_displays()
        check(len(rows) == CARS, f"the tower has {len(rows)} rows during the race")
        leader = TIME_ROW.match(rows[0])
        check(leader is not None, f"the leader's row is not a time row: {rows[0]!r}")
        check(leader.group(1) == "01", f"the leader's row is numbered {leader.group(1)}")
        lap_ms = int(leader.group(2)) * 60000 + int(leader.group(3)) * 1000 + int(leader.group(4))
        check(60000 <= lap_ms <= 100000, f"the leader's race time {rows[0][3:12]!r} is not a plausible first lap")
        timed = [r for r in rows if TIME_ROW.match(r)]
        check(len(timed) >= 2, f"only {len(timed)} time rows a few seconds after the leader's lap: {rows}")
        for row in timed:
            number = int(TIME_ROW.match(row).group(1))
            check(rows.index(row) == number - 1, f"row {row!r} stands at index {rows.index(row)}")

    with s.part("still_running"):
        check(saver.running(), "the saver ended without input during the race")
        check(race_windows() == 1, "the race window is gone")
