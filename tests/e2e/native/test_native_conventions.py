"""The conventions of XScreenSaver's hacks: every standard option runs the
race, -fps draws the frame rate in the bottom-left corner, an unknown
option is refused; and one pointer movement ends the saver, as on
Windows, since the pointer's place when the window shows only arms the
rule."""

import re
import signal
import subprocess
import time

from harness_native import SAVER_CAPTION, check, children_by_class, e2e

OVERLAY_AREA = (0, 700, 262, 768)  # the bottom-left corner of a 1024x768 screen


@e2e(cost=14)
def test_native_standard_options_run_the_race(s):
    for args in (["-fps"], ["--fps"], ["-window"], ["--window"], ["-install"], ["-mono"], ["-visual", "default"],
                 ["-geometry", "800x600"], ["-delay", "10000"], ["--delay", "0"], ["-nice", "5"],
                 ["-delay", "20000", "-install", "-mono", "--fps"]):
        saver = s.saver(*args)
        window = s.wait_top_window(SAVER_CAPTION, timeout=5)
        check(window is not None, f"korvix {' '.join(args)} showed no race ({s.stderr_of(saver)[-300:]!r})")
        check(window["pos"] == [0, 0, *s.screen], f"korvix {' '.join(args)}: the race is at {window['pos']}")
        saver.popen.send_signal(signal.SIGTERM)
        check(saver.wait_end(2), f"korvix {' '.join(args)} did not end on SIGTERM")
        check(saver.popen.returncode == -signal.SIGTERM, f"korvix {' '.join(args)} ended with status "
                                                         f"{saver.popen.returncode}, not by the signal")


@e2e(cost=4)
def test_native_unknown_options_are_refused(s):
    for args in (["--frobnicate"], ["-fpsx"], ["-delay"], ["-delay", "soon"], ["-nice", "high"], ["-visual"]):
        result = s.worker.run([str(s.worker.program), *args], stderr=subprocess.PIPE, timeout=10)
        message = result.stderr.decode()
        check(result.returncode == 2, f"{args} exited with status {result.returncode}, expected 2")
        check("korvix:" in message and "--help" in message, f"{args} printed {message!r}")
    check(not s.top_windows(SAVER_CAPTION, mapped=False), "a refused option opened a window")
    usage = s.worker.run([str(s.worker.program), "--help"], stdout=subprocess.PIPE).stdout.decode()
    for option in ("-fps", "-window", "-install", "-mono", "-visual", "-geometry", "-delay", "-nice"):
        check(option in usage, f"--help does not name {option}")
    check("ignored" in usage, "--help does not say which options are accepted and ignored")


@e2e(cost=8)
def test_native_fps_overlay_bottom_left(s):
    s.place_pointer(2, 2)
    saver = s.saver("--fps")
    race = s.require_top_window(SAVER_CAPTION)
    time.sleep(2.5)
    overlay = children_by_class(s.find(race["id"]), "KorvixFrameRate")
    check(len(overlay) == 1, f"{len(overlay)} frame-rate overlays")
    x, y, right, bottom = overlay[0]["pos"]
    width, height = s.screen
    check(x <= 8 and height - 12 <= bottom <= height and right - x <= 300,
          f"the overlay is at {overlay[0]['pos']}, not in the bottom-left corner")
    rows = overlay[0]["rows"]
    check(len(rows) == 2 and re.fullmatch(r"FPS: [0-9]+\.[0-9]", rows[0]) and rows[1].startswith("Frame: ")
          and " ms" in rows[1], f"the overlay reads {rows}")
    rate = float(rows[0][5:])
    check(50 <= rate <= 65, f"the overlay shows {rate} frames a second on a 60 Hz server")
    shot = s.screenshot("fps")
    lit = shot.lit_count(*OVERLAY_AREA)
    check(lit >= 150, f"only {lit} lit pixels where the overlay shows its figures")
    check(saver.running(), "the saver ended")


@e2e(cost=6)
def test_native_no_overlay_without_fps(s):
    s.place_pointer(2, 2)
    s.saver()
    race = s.require_top_window(SAVER_CAPTION)
    time.sleep(2.5)
    check(not children_by_class(s.find(race["id"]), "KorvixFrameRate"), "an overlay without -fps")
    lit = s.screenshot("no_fps").lit_count(*OVERLAY_AREA)
    check(lit == 0, f"{lit} lit pixels in the bottom-left corner without -fps")


@e2e(cost=6)
def test_native_one_move_ends_fullscreen(s):
    for start in ((400, 300), (0, 0)):
        s.place_pointer(*start)
        saver = s.saver()
        s.require_top_window(SAVER_CAPTION)
        time.sleep(0.5)
        check(saver.running(), "the saver ended before any input")
        s.xdotool("mousemove_relative", "5", "5")
        check(saver.wait_end(3), f"one move of 5, 5 from {start} did not end the saver")
        check(saver.popen.returncode == 0, f"the saver ended with status {saver.popen.returncode}")
