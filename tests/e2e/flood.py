"""Floods of X events over a running full-screen race, and what the race
shows under them: events must never make a frame. Shared by korvix.scr under
Wine and the native program, which differ only in how they are started and
how a key reaches them.

Each flood comes from a connection of its own, through Xlib (ctypes), from
a thread of the test: one-axis pointer moves (the pointer rule never ends on
them), or a small window mapped and unmapped over the race."""

import ctypes
import threading
import time

from harness import check
from race_watch import POLE, car_top

# Pointer moves along X only, on the row the pointer starts on.
POINTER_ROW = 300
POINTER_START = 400
# A small window over the black track, clear of the lanes, the lights and
# the tower.
FLOOD_WINDOW = (330, 520, 60, 60)
# Per second: pointer moves, or map-and-unmap cycles.
FLOOD_RATES = {"pointer": 1000, "window": 200}
# When the pole car is looked at, after the race window appeared: it pulls
# away some 6.3 s after, and stays in view for about 4 s at 60 frames/s.
FIRST_LOOK = 7.3
SECOND_LOOK = 8.1


class _Xlib:
    """The few Xlib calls the floods make."""

    def __init__(self):
        lib = ctypes.CDLL("libX11.so.6")
        display, window = ctypes.c_void_p, ctypes.c_ulong
        lib.XOpenDisplay.restype = display
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = window
        lib.XDefaultRootWindow.argtypes = [display]
        lib.XWarpPointer.argtypes = [display, window, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        lib.XCreateSimpleWindow.restype = window
        lib.XCreateSimpleWindow.argtypes = [display, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        for name in ("XMapWindow", "XUnmapWindow", "XDestroyWindow"):
            getattr(lib, name).argtypes = [display, window]
        for name in ("XFlush", "XCloseDisplay"):
            getattr(lib, name).argtypes = [display]
        self.lib = lib


class Flood:
    """A flood of `kind` ("pointer" or "window") on the X display `name`,
    from start() to stop(); `sent` counts the events asked for."""

    def __init__(self, name, kind):
        self.name = name
        self.kind = kind
        self.sent = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._started = time.monotonic()
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        self._thread.join(5)

    def per_second(self):
        return self.sent / max(1e-3, time.monotonic() - self._started)

    def _run(self):
        x = _Xlib().lib
        display = x.XOpenDisplay(self.name.encode())
        if not display:
            return
        root = x.XDefaultRootWindow(display)
        window = None
        if self.kind == "window":
            left, top, width, height = FLOOD_WINDOW
            window = x.XCreateSimpleWindow(display, root, left, top, width, height, 0, 0, 0x202020)
        period = 1.0 / FLOOD_RATES[self.kind]
        due = time.monotonic()
        while not self._stop.is_set():
            if window is None:
                column = POINTER_START + 1 + self.sent % 200
                x.XWarpPointer(display, 0, root, 0, 0, 0, 0, column, POINTER_ROW)
            else:
                x.XMapWindow(display, window)
                x.XFlush(display)
                time.sleep(period / 2)
                x.XUnmapWindow(display, window)
            x.XFlush(display)
            self.sent += 1
            due += period
            time.sleep(max(0.0, due - time.monotonic()))
        if window is not None:
            x.XDestroyWindow(display, window)
        x.XCloseDisplay(display)


# (name, what starts the flood on a session, frames a second it may cost):
# the X floods, which come through the X server as any other program's.
X_FLOODS = [(kind, lambda s, kind=kind: Flood(s.worker.display.name, kind).start(), 6)
            for kind in ("pointer", "window")]


def watch_one_race(s, start, press_key, kind, begin_flood=None):
    """Starts a full-screen race with `start()` (giving the process and the
    monotonic time its window appeared), floods it with `begin_flood(s)`
    (None: no flood) named `kind`, and returns (frames a second, the pole
    car's top row at FIRST_LOOK, seconds from a key to the end)."""
    saver, appeared = start()
    flood = begin_flood(s) if begin_flood else None
    try:
        time.sleep(max(0.0, appeared + FIRST_LOOK - time.monotonic()))
        first = s.screenshot(f"{kind or 'quiet'}_rise1")
        time.sleep(max(0.0, appeared + SECOND_LOOK - time.monotonic()))
        second = s.screenshot(f"{kind or 'quiet'}_rise2")
        check(saver.running(), f"the saver ended under the {kind} flood")
        pressed = time.monotonic()
        press_key()
        ended = saver.wait_end(5)
        took = time.monotonic() - pressed
    finally:
        if flood:
            flood.stop()
    check(ended, f"a key did not end the saver within 5 s under the {kind or 'no'} flood")
    y1, y2 = car_top(first, POLE[0]), car_top(second, POLE[0])
    what = f"under the {kind} flood" if kind else "without a flood"
    check(y1 is not None and y2 is not None, f"no car in the pole's lane at {FIRST_LOOK} s and {SECOND_LOOK} s "
                                             f"{what} ({y1}, {y2})")
    # A screenshot's pixels are read at some moment while it is taken, and
    # on a loaded machine under a flood taking one may last a good part of
    # the time between the two: the rate lies between these bounds.
    frames = (y1 - y2) / 2
    span = second.taken_at - first.taken_at
    slack = (first.spread + second.spread) / 2
    fps = (frames / (span + slack), frames / (span - slack) if span > slack else float("inf"))
    rate = f", {flood.per_second():.0f} events/s" if flood else ""
    s.note(f"{what}: {frames / span:.0f} frames/s ({fps[0]:.0f} to {fps[1]:.0f}), pole car's top row {y1} at "
           f"{FIRST_LOOK} s, key to exit {took:.2f} s{rate}")
    return fps, y1, took


def check_floods(s, start, press_key, floods=X_FLOODS):
    """The race without a flood, then under each of `floods` (see X_FLOODS):
    about the same frames a second and never more, the pole car at about the
    same height at the same time, and a key ends it as soon."""
    quiet_fps, quiet_top, quiet_took = watch_one_race(s, start, press_key, None)
    check(quiet_fps[0] <= 80 and quiet_fps[1] >= 40,
          f"{quiet_fps[0]:.0f} to {quiet_fps[1]:.0f} frames/s without a flood, expected near the 60 Hz refresh")
    for kind, begin_flood, fps_cost in floods:
        with s.part(f"{kind}_flood"):
            fps, top, took = watch_one_race(s, start, press_key, kind, begin_flood)
            check(fps[0] <= quiet_fps[1] + 6 and quiet_fps[0] <= fps[1] + fps_cost,
                  f"{fps[0]:.0f} to {fps[1]:.0f} frames/s under the {kind} flood, "
                  f"{quiet_fps[0]:.0f} to {quiet_fps[1]:.0f} without")
            # Two pixels a frame: the frames the flood may cost, over the second the car has run.
            check(abs(top - quiet_top) <= max(24, 2 * fps_cost), f"the pole car's top row at {FIRST_LOOK} s is "
                                                                 f"{top} under the {kind} flood, {quiet_top} without")
            check(took <= max(1.5, quiet_took + 0.5), f"a key took {took:.2f} s to end the saver under the {kind} "
                                                      f"flood, {quiet_took:.2f} s without")
