"""What ends korvix.html, as everywhere: a key, a mouse button, a pointer
move across both axes; and what does not: the first move, which only arms
the rule, and moves along one axis."""

import time

from harness_web import check, e2e, wait_for

ONE_AXIS = [(100, 100), (300, 100), (300, 400), (300, 400)]

ENDINGS = {
    "key": lambda s: s.key("q", 81),
    "left_button": lambda s: s.mouse("mousePressed", 300, 400, "left"),
    "right_button": lambda s: s.mouse("mousePressed", 300, 400, "right"),
    "both_axes": lambda s: s.mouse("mouseMoved", 301, 401),
}


@e2e(screen=(1024, 768), group="web_dismissal", cost=20)
def test_web_dismissal(s):
    for name, ending in ENDINGS.items():
        with s.part(name):
            s.open_page()
            for x, y in ONE_AXIS:
                s.mouse("mouseMoved", x, y)
            time.sleep(0.5)
            check(not s.ended(), "the first move or a move along one axis ended the race")
            check(s.evaluate("document.body.style.cursor") == "none", "the pointer shows over the race")
            ending(s)
            check(wait_for(s.ended, 5, every=0.05), f"{name.replace('_', ' ')} did not end the race")
            s.cleanup()
            s.target = None
