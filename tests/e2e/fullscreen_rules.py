"""The full-screen saver's rules, written once for every backend. Dismissal:
a key, a mouse button, or a pointer movement that changes both coordinates
ends it; a movement along one axis does not, and neither does time. One
instance: a second start beside it ends at once. Each backend's tests run
these over its desk (a `Desk`), which says how the saver starts and how the
desk is read there."""

import time

from harness import check


class Desk:
    """A backend's full-screen saver as the dismissal rules see it."""

    settle = 1.0  # s after the window shows before the input under test
    quiet = 1.0  # s an input that must not end the saver is given
    alone = 10  # s the saver must go on without any input
    end_within = 5  # s an ending input is given
    second_start_within = 8  # s a second start is given to end
    keys = ("a", "Escape")
    # (button, where, pointer)
    buttons = (("1", "on the black area", (700, 650)), ("3", "over the timing tower", (120, 200)))

    def start(self, s):
        """Starts the full-screen saver and waits for its window; the saver."""
        raise NotImplementedError

    def press_key(self, s, key):
        raise NotImplementedError

    def race_window_shown(self, s):
        raise NotImplementedError

    def check_ended_cleanly(self, s, saver, what):
        """What must hold once `what` has ended the saver: no window left."""
        raise NotImplementedError

    def second_starts(self):
        """The command lines started beside a running full-screen saver."""
        raise NotImplementedError

    def check_only_the_first(self, s, arguments):
        """After a second start with `arguments` ended: one race window, nothing else of ours."""
        raise NotImplementedError


def start_fullscreen(s, desk, pointer=(5, 5)):
    s.place_pointer(*pointer)
    saver = desk.start(s)
    time.sleep(desk.settle)
    check(saver.running(), "the saver ended before any input")
    return saver


def check_ends(s, desk, saver, what):
    check(saver.wait_end(desk.end_within), f"{what} did not end the saver within {desk.end_within} s")
    desk.check_ended_cleanly(s, saver, what)


def keys_end_it(s, desk):
    for key in desk.keys:
        saver = start_fullscreen(s, desk)
        desk.press_key(s, key)
        check_ends(s, desk, saver, f"the key {key}")


def mouse_buttons_end_it(s, desk):
    # The tower list takes no input; a press over it still ends the saver.
    for button, where, pointer in desk.buttons:
        saver = start_fullscreen(s, desk, pointer=pointer)
        s.xdotool("click", button)
        check_ends(s, desk, saver, f"button {button} {where}")


def pointer_movement_rule(s, desk):
    saver = start_fullscreen(s, desk, pointer=(500, 500))
    s.xdotool("mousemove", "530", "500")
    time.sleep(desk.quiet)
    check(saver.running(), "a movement along X only ended the saver")
    s.xdotool("mousemove", "530", "540")
    time.sleep(desk.quiet)
    check(saver.running(), "a movement along Y only ended the saver")
    s.xdotool("mousemove", "560", "580")
    check_ends(s, desk, saver, "a movement in both X and Y")


def survives_without_input(s, desk):
    saver = start_fullscreen(s, desk)
    time.sleep(desk.alone)
    check(saver.running(), f"the saver ended within {desk.alone} s without any input")
    check(desk.race_window_shown(s), "the race window went away without any input")


def second_start_ends(s, desk):
    first = desk.start(s)
    for arguments in desk.second_starts():
        other = s.saver(*arguments)
        check(other.wait_end(desk.second_start_within),
              f"a start with {arguments} beside a full-screen saver kept running")
        desk.check_only_the_first(s, arguments)
    check(first.running(), "the first full-screen saver ended")
