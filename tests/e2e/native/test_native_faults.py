"""Faults tried from outside: a signal while the server holds a grab or has
stopped, standard descriptors closed, a host window that cannot hold the
race, screens whose default visual cannot show it (8-bit PseudoColor,
DirectColor), few descriptors, and no font at all. Each ends plainly or
runs on plainly; none hangs or runs unseen."""

import json
import os
import resource
import signal
import subprocess
import time

import harness
from harness_native import SAVER_CAPTION, Process, check, e2e, wait_for

HOST = (60, 60, 400, 300)


def race_in(s, host, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        window = s.find(host.window)
        if window and window["children"] and window["children"][0]["viewable"]:
            return window["children"][0]
        time.sleep(0.05)
    check(False, "nothing appeared inside the host's window")


def check_dies_by_signal(s, saver, sent, what, within=1.0):
    ended = saver.wait_end(within)
    took = time.monotonic() - sent
    check(ended, f"SIGTERM did not end korvix within {within} s {what}")
    check(saver.popen.returncode == -signal.SIGTERM,
          f"korvix ended with status {saver.popen.returncode} {what}, not by the signal")
    s.note(f"SIGTERM {what}: ended after {took * 1000:.0f} ms")


@e2e(cost=10)
def test_native_sigterm_while_another_client_holds_the_server(s):
    host = s.host(*HOST)
    saver = s.saver("-window-id", str(host.window))
    race_in(s, host)
    holder = s.start_native([str(s.worker.helpers / "x11_probe"), "hold-server", "5"], "hold-server",
                            stdout=subprocess.PIPE)
    check(b"held" in holder.popen.stdout.readline(), "the server grab was not taken")
    time.sleep(0.2)
    sent = time.monotonic()
    saver.popen.send_signal(signal.SIGTERM)
    check_dies_by_signal(s, saver, sent, "under a server grab")
    holder.wait_end(8)


@e2e(cost=8)
def test_native_sigterm_while_the_server_is_stopped(s):
    host = s.host(*HOST)
    saver = s.saver("-window-id", str(host.window))
    race_in(s, host)
    server = s.worker.display.process
    os.kill(server.pid, signal.SIGSTOP)
    try:
        sent = time.monotonic()
        saver.popen.send_signal(signal.SIGTERM)
        check_dies_by_signal(s, saver, sent, "with the X server stopped")
    finally:
        os.kill(server.pid, signal.SIGCONT)


def start_with_closed(s, closed, *args):
    """korvix with these of descriptors 0 to 2 closed, and a fontconfig that
    warns on standard error."""
    env = s.worker.env()
    env["FONTCONFIG_FILE"] = "/nonexistent/fonts.conf"

    def close_them():
        for fd in closed:
            os.close(fd)

    popen = subprocess.Popen([str(s.worker.program), *args], env=env, preexec_fn=close_them,
                             start_new_session=True)
    process = Process(popen, f"korvix with {closed} closed")
    s.processes.append(process)
    return process


@e2e(cost=10)
def test_native_runs_with_standard_descriptors_closed(s):
    for closed in ((2,), (1, 2), (0, 1, 2)):
        s.place_pointer(2, 2)
        saver = start_with_closed(s, closed)
        window = s.wait_top_window(SAVER_CAPTION, timeout=5)
        check(window is not None, f"with descriptors {closed} closed the race window never showed")
        s.xdotool("key", "a")
        check(saver.wait_end(3), f"with descriptors {closed} closed a key did not end the saver")
        check(saver.popen.returncode == 0, f"korvix ended with status {saver.popen.returncode}")


@e2e(cost=6)
def test_native_input_only_host_ends_with_a_message(s):
    for how in ("-window-id", "XSCREENSAVER_WINDOW"):
        host = s.start_native([str(s.worker.helpers / "x11_host"), "10", "10", "300", "200", "input-only"],
                              "x11_host", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        window = int(json.loads(host.popen.stdout.readline())["id"])
        if how == "-window-id":
            saver = s.saver("-window-id", str(window))
        else:
            saver = s.saver("-root", env={"XSCREENSAVER_WINDOW": hex(window)})
        check(saver.wait_end(3), f"korvix in an InputOnly window ({how}) kept running")
        message = s.stderr_of(saver)
        check(saver.popen.returncode == 1, f"korvix in an InputOnly window ended with {saver.popen.returncode}")
        check("InputOnly" in message and hex(window) in message, f"korvix printed {message!r}")


class PrivateServer:
    """An Xvfb of its own for one test, with the screen the test asks for."""

    def __init__(self, s, *screen_args):
        self.s = s
        self.process, number = harness._start_x_server(
            lambda name: ["Xvfb", name, "-screen", "0", *screen_args, "-nolisten", "tcp"], s.worker.root,
            "xvfb-private")
        self.env = {"DISPLAY": f":{number}"}

    def run(self, args, **kwargs):
        return subprocess.run(args, env=dict(self.s.worker.env(), **self.env), stdin=subprocess.DEVNULL,
                              timeout=30, **kwargs)

    def race_window(self, timeout=10):
        """The race window's id once it is mapped, else None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            answer = self.run([str(self.s.worker.helpers / "x11_probe")], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout
            if answer.startswith(b"{"):
                for window in json.loads(answer)["root"]["children"]:
                    if window["name"] == SAVER_CAPTION and window["viewable"]:
                        return window["id"]
            time.sleep(0.1)
        return None

    def window_facts(self, window):
        return self.run(["xwininfo", "-id", str(window)], stdout=subprocess.PIPE).stdout.decode()

    def shot(self, window, width=1024, height=768):
        """The window as it shows through its own visual and colour map."""
        data = self.run(["import", "-window", str(window), "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL).stdout
        check(len(data) == width * height * 3, f"the window's screenshot has {len(data)} bytes")
        return harness.Image(width, height, data, time.monotonic())

    def stop(self):
        harness._stop(self.process)


FIRST_LIGHT = (839, 70)  # the first start light's centre at 1024 px wide


def red(pixel):
    r, g, b = pixel
    return r >= 120 and r >= g + 50 and r >= b + 50


def check_race_in_colour(s, server, what, keep):
    """The race on `server` until its first start light: red lights and
    banner, lit texts, the pole car, a black ground."""
    saver = s.start_native([str(s.worker.program)], f"korvix on {what}", env=server.env)
    window = server.race_window()
    check(window is not None, f"no race window on {what}: {s.stderr_of(saver)!r}")
    shot = wait_for(lambda: server.shot(window), 8, every=0.3, until=lambda shot: red(shot.pixel(*FIRST_LIGHT)))
    s.shots.append((keep, shot))
    check(red(shot.pixel(*FIRST_LIGHT)), f"on {what} the first start light shows {shot.pixel(*FIRST_LIGHT)}")
    check(max(shot.pixel(600, 700)) <= 40, f"on {what} the ground shows {shot.pixel(600, 700)}, not black")
    texts = shot.lit_count(20, 60, 240, 345)
    check(texts >= 1500, f"on {what} the timing tower shows only {texts} lit pixels")
    pole = shot.lit_count(819, 401, 864, 486)
    check(pole >= 300, f"on {what} the pole car shows only {pole} lit pixels")
    check(saver.running(), f"korvix ended on {what}")
    server.run(["xdotool", "key", "a"])
    check(saver.wait_end(3) and saver.popen.returncode == 0, f"a key did not end korvix on {what}")
    check(not s.stderr_of(saver).strip(), f"korvix on {what} printed {s.stderr_of(saver)!r}")
    return window


@e2e(cost=14)
def test_native_8_bit_screen_races_on_its_true_colour_visual(s):
    server = PrivateServer(s, "1024x768x8")
    try:
        with s.part("own_window_true_colour"):
            check_race_in_colour(s, server, "an 8-bit PseudoColor screen", "8_bit")
        with s.part("root_window_refused"):
            result = server.run([str(s.worker.program), "-root"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            message = result.stderr.decode()
            check(result.returncode == 1, f"korvix -root on the PseudoColor root ended with {result.returncode}")
            check("PseudoColor" in message and "TrueColor" in message, f"korvix -root printed {message!r}")
    except subprocess.TimeoutExpired:
        check(False, "korvix ran on, unseen, on an 8-bit screen")
    finally:
        server.stop()


@e2e(cost=10)
def test_native_direct_colour_default_visual_shows_the_race_in_its_colours(s):
    # Its default colour map holds no ramp: drawn through it, the race's
    # black ground came out yellow and its red lights green.
    server = PrivateServer(s, "1024x768x24", "-cc", "5")
    try:
        check_race_in_colour(s, server, "a DirectColor screen", "direct_colour")
    finally:
        server.stop()


def start_with_descriptors(s, limit):
    def limit_them():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))

    popen = subprocess.Popen([str(s.worker.program)], env=s.worker.env(), preexec_fn=limit_them,
                             stderr=subprocess.PIPE, start_new_session=True)
    process = Process(popen, f"korvix with {limit} descriptors")
    s.processes.append(process)
    return process


@e2e(cost=12)
def test_native_few_descriptors_texts_drawn_or_the_limit_named(s):
    for limit, drawn in ((8, True), (7, False)):
        with s.part(f"ulimit_{limit}"):
            s.place_pointer(2, 2)
            saver = start_with_descriptors(s, limit)
            s.require_top_window(SAVER_CAPTION)
            time.sleep(2.0)
            shot = s.screenshot(f"descriptors_{limit}")
            texts = shot.lit_count(20, 0, 400, 345)
            s.xdotool("key", "a")
            check(saver.wait_end(3), f"with {limit} descriptors a key did not end the saver")
            message = saver.popen.stderr.read().decode()
            if drawn:
                check(texts >= 1500, f"with {limit} descriptors the texts show only {texts} lit pixels ({message!r})")
                check(not message.strip(), f"with {limit} descriptors korvix printed {message!r}")
            else:
                check(texts == 0, f"{texts} lit pixels of texts with {limit} descriptors")
                check("ulimit" in message and "fontconfig" not in message,
                      f"with {limit} descriptors korvix blamed {message!r}")


@e2e(cost=10)
def test_native_no_font_one_line_and_the_race_without_texts(s):
    config = s.worker.root / "no-fonts.conf"
    config.write_text('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                      f"<fontconfig><cachedir>{s.worker.root / 'no-font-cache'}</cachedir></fontconfig>\n")
    s.place_pointer(2, 2)
    saver = s.saver(env={"FONTCONFIG_FILE": str(config)})
    s.require_top_window(SAVER_CAPTION)
    time.sleep(2.0)
    shot = s.screenshot("no_font")
    check(saver.running(), "the saver ended without a font")
    lines = [line for line in s.stderr_of(saver).splitlines() if line.strip()]
    check(len(lines) == 1 and "font" in lines[0], f"standard error holds {lines}, expected one line on the font")
    pole = shot.lit_count(819, 401, 864, 486)
    check(pole >= 300, f"the grid's pole car shows only {pole} lit pixels")
    texts = shot.lit_count(20, 0, 400, 345)
    check(texts == 0, f"{texts} lit pixels where the clock, banner and tower would be")
