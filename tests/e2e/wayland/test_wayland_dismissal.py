"""The dismissal rules on Wayland, through a virtual pointer: a move ends
the saver only when both coordinates change, after a first move that only
arms the rule; a button ends it; and the pointer state is one across
outputs, counted on the desk."""

import time

from harness_wayland import check, e2e

# (what, the moves after the arming move, whether the saver ends)
POINTER_CASES = [
    ("x only", ["move 9 0", "move 7 0"], False),
    ("y only", ["move 0 9", "move 0 7"], False),
    ("both", ["move 6 6"], True),
    ("x then y", ["move 8 0", "move 0 8"], False),
    ("button", ["button"], True),
]


def moves_with_pauses(moves):
    """One device for the whole sequence: a pointer that comes and goes
    enters the surface anew each time. An x-only move arms the rule."""
    words = ["move 5 0"]
    for move in moves:
        words += ["sleep 150", move]
    return words + ["sleep 150"]


@e2e(screen=(1024, 768), group="wayland_pointer", cost=30)
def test_wayland_pointer_rule(s):
    s.warp(500, 400)
    for what, moves, ends in POINTER_CASES:
        with s.part(what.replace(" ", "_")):
            saver = s.saver()
            s.wait_race_shown()
            s.pointer(*moves_with_pauses(moves))
            ended = saver.wait_end(2)
            check(ended == ends, f"{what}: the saver {'ended' if ended else 'kept running'}")
            if ended:
                check(saver.popen.returncode == 0, f"{what}: status {saver.popen.returncode}")
            else:
                saver.stop()


@e2e(screen=(1024, 768), group="wayland_pointer", cost=15)
def test_wayland_pointer_one_state_across_outputs(s):
    """The second output lies 100 pixels lower on the desk: crossing onto it
    by an x-only move changes the surface-local y, but not the desk's."""
    s.compositor.swaymsg("create_output")
    s.compositor.swaymsg("output", "HEADLESS-2", "mode", "800x600@60Hz", "pos", "1024", "100")
    deadline = time.monotonic() + 5
    while not s.compositor.output_named("HEADLESS-2", 800, 600) and time.monotonic() < deadline:
        time.sleep(0.05)
    s.warp(1000, 300)
    saver = s.saver()
    s.wait_race_shown()
    s.pointer(*moves_with_pauses(["move 60 0", "move 0 20"]))
    check(saver.running(), "an x-only move onto the other output, or a y-only one over it, ended the saver")
    s.pointer(*moves_with_pauses(["move 5 5"]))
    check(saver.wait_end(2), "a move of both coordinates over the other output did not end the saver")
