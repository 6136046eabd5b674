"""Faults tried from outside: a signal while the server holds a grab or has
stopped, standard descriptors closed, a host window that cannot hold the
race, a screen without a colour visual, and no font at all. Each ends
plainly or runs on plainly; none hangs or runs unseen."""

import json
import os
import signal
import subprocess
import time

import harness
from harness_native import SAVER_CAPTION, Process, check, e2e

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


@e2e(cost=8)
def test_native_pseudocolor_screen_ends_with_a_message(s):
    server, number = harness._start_x_server(
        lambda name: ["Xvfb", name, "-screen", "0", "1024x768x8", "-nolisten", "tcp"], s.worker.root, "xvfb8")
    try:
        env = dict(s.worker.env(), DISPLAY=f":{number}")
        for args in ([], ["-root"]):
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                result = subprocess.run([str(s.worker.program), *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=10)
                if b"cannot open" not in result.stderr:
                    break
                time.sleep(0.1)
            message = result.stderr.decode()
            check(result.returncode == 1, f"korvix {args} on an 8-bit PseudoColor screen ended with "
                                          f"{result.returncode} ({message!r})")
            check("PseudoColor" in message and "TrueColor" in message, f"korvix {args} printed {message!r}")
    except subprocess.TimeoutExpired:
        check(False, "korvix ran on, unseen, on an 8-bit PseudoColor screen")
    finally:
        harness._stop(server)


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
