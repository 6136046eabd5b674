"""Every output of the desk: the race on the first one listed, or the one
--output names, black on the others; an output plugged in while it runs
turns black. (Sway's headless outputs cannot be unplugged: the removals
are tested against test_compositor.)"""

import time

from harness_wayland import black_share, check, e2e, wait_for


def add_output(s, name, width=800, height=600, x=1024, y=0):
    s.compositor.swaymsg("create_output")
    s.compositor.swaymsg("output", name, "mode", f"{width}x{height}@60Hz", "pos", str(x), str(y))
    deadline = time.monotonic() + 5
    while not s.compositor.output_named(name, width, height):
        check(time.monotonic() < deadline, f"sway did not make the output {name}")
        time.sleep(0.05)


@e2e(screen=(1024, 768), group="wayland_outputs", cost=15)
def test_wayland_race_on_first_output_black_on_the_other(s):
    add_output(s, "HEADLESS-2")
    saver = s.saver()
    s.wait_race_shown(output="HEADLESS-1")
    check(wait_for(lambda: black_share(s.screenshot(output="HEADLESS-2")) > 0.999, 5, every=0.05),
          "the second output is not black")
    other = s.screenshot("other", output="HEADLESS-2")
    check(other.lit_count(0, 0, other.width, other.height) == 0, "the second output shows the race too")
    check(saver.running(), f"the saver ended: {s.stderr_of(saver)}")


@e2e(screen=(1024, 768), group="wayland_outputs", cost=15)
def test_wayland_output_option_names_the_race_output(s):
    add_output(s, "HEADLESS-2")
    saver = s.saver("--output", "HEADLESS-2")
    s.wait_race_shown(output="HEADLESS-2")
    first = s.screenshot("first", output="HEADLESS-1")
    check(black_share(first) > 0.999, "the first output is not black while the race runs on the second")

    wrong = s.saver("--output", "NOWHERE-9")
    check(wrong.wait_end(5), "a start on an output that is not there kept running")
    check(wrong.popen.returncode == 1, f"status {wrong.popen.returncode}, expected 1")
    message = s.stderr_of(wrong)
    check("NOWHERE-9" in message and "HEADLESS-1" in message, f"the message names no outputs: {message!r}")


@e2e(screen=(1024, 768), group="wayland_outputs", cost=10)
def test_wayland_output_plugged_in_turns_black(s):
    saver = s.saver()
    s.wait_race_shown()
    add_output(s, "HEADLESS-2")
    check(wait_for(lambda: black_share(s.screenshot(output="HEADLESS-2")) > 0.999, 5, every=0.05),
          "the output plugged in while the race runs did not turn black")
    check(saver.running(), f"the saver ended: {s.stderr_of(saver)}")
    check(black_share(s.screenshot(output="HEADLESS-1")) > 0.9, "the race's output no longer shows the race")
