"""Hosted: the race drawn into another program's window (-window-id,
XSCREENSAVER_WINDOW, -root). The host owns the input and the end: input does
not end the saver, SIGTERM and SIGINT do at once, and so does the window
going away; a window that is not there ends it with a message."""

import signal
import time

from harness_native import SAVER_CAPTION, check, children_by_class, displays_of, e2e, wait_for

HOST = (60, 60, 600, 560)  # x, y, width, height: tall enough for the pole car
# The first start light at this width: 16/20 of 600 pixels, 50 down.
FIRST_LIGHT = (480, 50)


def race_child(s, host, timeout=5):
    child = s.wait_child(host.window, timeout)
    check(child is not None, "nothing appeared inside the host's window")
    return child


def lit_red(image, x, y):
    r, g, b = image.pixel(x, y)
    return r >= 120 and r >= g + 50 and r >= b + 50


def start_hosted(s, how="decimal"):
    host = s.host(*HOST)
    before = s.screenshot("before")
    if how == "decimal":
        saver = s.saver("-window-id", str(host.window))
    elif how == "hex":
        saver = s.saver("-window-id", hex(host.window))
    else:
        saver = s.saver("-root", env={"XSCREENSAVER_WINDOW": hex(host.window)})
    return host, saver, before


def check_draws_in_host(s, host, saver, before):
    x0, y0, width, height = HOST
    child = race_child(s, host)
    check(child["pos"] == [0, 0, width, height], f"the race window inside the host is at {child['pos']}, "
                                                 f"expected 0,0 {width}x{height}")
    check(child["name"] == SAVER_CAPTION, f"the race window inside the host is named {child['name']!r}")
    time.sleep(1.0)
    clock, banner, rows = displays_of(s.find(child["id"]))
    check(banner == "Starting Grid" and clock == "0:00:00:000", f"clock {clock!r}, banner {banner!r}")
    check(len(rows) == 22, f"the tower lists {len(rows)} rows")
    # Lights at the host's width, cars on its grid, nothing outside it.
    shot = wait_for(s.screenshot, 5, every=0.2,
                    until=lambda shot: lit_red(shot, x0 + FIRST_LIGHT[0] + 20, y0 + FIRST_LIGHT[1] + 20))
    check(lit_red(shot, x0 + FIRST_LIGHT[0] + 20, y0 + FIRST_LIGHT[1] + 20),
          f"the first start light is not lit at {FIRST_LIGHT} inside the host")
    cars = shot.lit_count(x0 + width * 3 // 5, y0 + 100, x0 + width, y0 + height)
    check(cars >= 600, f"only {cars} lit pixels where the grid stands in the host")
    changed = 0
    for y in range(0, s.screen[1], 4):
        for x in range(0, s.screen[0], 4):
            inside = x0 <= x < x0 + width and y0 <= y < y0 + height
            if not inside and shot.pixel(x, y) != before.pixel(x, y):
                changed += 1
    check(changed == 0, f"{changed} sampled pixels outside the host's window changed")
    check(saver.running(), "the hosted saver ended by itself")


def check_input_ignored(s, saver):
    x0, y0, width, height = HOST
    s.xdotool("mousemove", str(x0 + 50), str(y0 + 50))
    s.xdotool("mousemove", str(x0 + 90), str(y0 + 120))
    s.xdotool("mousemove", str(x0 + 200), str(y0 + 200))
    s.xdotool("click", "1")
    s.xdotool("click", "3")
    s.xdotool("key", "a")
    s.xdotool("key", "Escape")
    time.sleep(1.0)
    check(saver.running(), "input over the host's window ended the hosted saver")


@e2e(cost=10)
def test_native_window_id_draws_there_and_ends_on_sigterm(s):
    host, saver, before = start_hosted(s, "decimal")
    check_draws_in_host(s, host, saver, before)
    check_input_ignored(s, saver)
    sent = time.monotonic()
    saver.popen.send_signal(signal.SIGTERM)
    ended = saver.wait_end(2)
    took = time.monotonic() - sent
    check(ended, "SIGTERM did not end the hosted saver")
    check(took <= 0.1, f"SIGTERM took {took * 1000:.0f} ms to end the saver, more than 100 ms")
    # Dead by the signal, as the saver daemon expects of a hack it stops.
    check(saver.popen.returncode == -signal.SIGTERM,
          f"the saver ended on SIGTERM with status {saver.popen.returncode}, not by the signal")
    window = s.find(host.window)
    check(window is not None and not window["children"], "the race window is left in the host's window")


@e2e(cost=8)
def test_native_hex_window_id_and_sigint(s):
    host, saver, before = start_hosted(s, "hex")
    check_draws_in_host(s, host, saver, before)
    sent = time.monotonic()
    saver.popen.send_signal(signal.SIGINT)
    check(saver.wait_end(2), "SIGINT did not end the hosted saver")
    took = time.monotonic() - sent
    check(took <= 0.1, f"SIGINT took {took * 1000:.0f} ms")
    check(saver.popen.returncode == -signal.SIGINT,
          f"the saver ended on SIGINT with status {saver.popen.returncode}, not by the signal")


@e2e(cost=8)
def test_native_xscreensaver_window_variable(s):
    host, saver, before = start_hosted(s, "variable")
    check_draws_in_host(s, host, saver, before)


@e2e(cost=6)
def test_native_destroyed_host_window_ends_it(s):
    host, saver, _ = start_hosted(s)
    race_child(s, host)
    time.sleep(0.5)
    s.destroy_host(host)
    check(saver.wait_end(2), "the saver kept running after its host's window was destroyed")
    message = s.stderr_of(saver)
    check(hex(host.window) in message and "destroyed" in message, f"the saver said {message!r}")


@e2e(cost=4)
def test_native_missing_window_ends_with_message(s):
    host = s.host(*HOST)
    s.destroy_host(host)
    for args in (["-window-id", hex(host.window)], ["-window-id", "2147483632"], ["/p", str(host.window)]):
        saver = s.saver(*args)
        check(saver.wait_end(3), f"korvix {' '.join(args)} kept running without a window")
        check(saver.popen.returncode != 0, f"korvix {' '.join(args)} ended with status 0")
        message = s.stderr_of(saver)
        check("no window" in message, f"korvix {' '.join(args)} said {message!r}")
    saver = s.saver("-root", env={"XSCREENSAVER_WINDOW": "nonsense"})
    check(saver.wait_end(3) and saver.popen.returncode != 0, "a junk XSCREENSAVER_WINDOW did not fail")
    check("XSCREENSAVER_WINDOW" in s.stderr_of(saver), f"it said {s.stderr_of(saver)!r}")


@e2e(cost=6)
def test_native_root_window(s):
    width, height = s.screen
    # A window that is there first stays above: the race is the background.
    other = s.host(200, 200, 100, 100)
    saver = s.saver("-root")
    races = wait_for(lambda: s.top_windows(SAVER_CAPTION), 5, every=0.05)
    check(races, "no race window on the root window")
    check(races[0]["pos"] == [0, 0, width, height], f"the race window is at {races[0]['pos']}")
    stack = [w["id"] for w in s.root()["children"] if w["viewable"]]
    check(stack.index(races[0]["id"]) < stack.index(other.window), "the race window is above another window")
    s.destroy_host(other)
    check(not s.keyboard_taken(), "-root took the keyboard; the host owns the input")
    check(s.cursor_pixels() > 0, "-root hid the pointer; the host owns it")
    s.xdotool("mousemove", "100", "100")
    s.xdotool("mousemove", "300", "400")
    s.xdotool("click", "1")
    s.xdotool("key", "a")
    time.sleep(0.8)
    check(saver.running(), "input ended the saver on the root window")
    check(children_by_class(races[0], "KorvixList"), "no tower in the race window")
    saver.popen.send_signal(signal.SIGTERM)
    check(saver.wait_end(1), "SIGTERM did not end the saver on the root window")


@e2e(cost=6)
def test_native_follows_host_window_size(s):
    host, saver, _ = start_hosted(s)
    race_child(s, host)
    host.popen.stdin.write(b"resize 400 300\n")
    host.popen.stdin.flush()
    check("resized" in host.popen.stdout.readline().decode(), "the test host did not resize its window")
    child = wait_for(lambda: race_child(s, host), 3, until=lambda child: child["pos"] == [0, 0, 400, 300])
    check(child["pos"] == [0, 0, 400, 300], f"after the host's resize to 400x300 the race window is at "
                                             f"{child['pos']}")
    check(saver.running(), "the saver ended on the host's resize")
