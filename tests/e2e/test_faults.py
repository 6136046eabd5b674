"""Faults the saver must survive under Wine: its host closing or dying, a
full-screen start during a preview, starts beside and raced against a
running saver, input during the start lights, being stopped and resumed,
and WM_CLOSE from outside. After each no korvix.scr process is left."""

import contextlib
import os
import signal
import time

from harness import PREVIEW_CAPTION, SAVER_CAPTION, TestFailure, check, e2e, wait_for
from test_hostile import check_nothing_left, kill_savers
from test_preview import check_card, start_host

# Past the five lights and the lights-out pass: the race is running.
RACE_UNDER_WAY = 8.0


def start_fullscreen(s, settle=1.0):
    s.place_pointer(5, 5)
    saver = s.saver("/s")
    if s.wait_window(SAVER_CAPTION, timeout=20) is None:
        state = "is still running" if saver.running() else f"ended with status {saver.popen.returncode}"
        raise TestFailure(f"no race window within 20 s: the saver {state}, "
                          f"the full-screen mark {'exists' if mark_exists(s) else 'is free'}")
    time.sleep(settle)
    check(saver.running(), "the full-screen saver ended before any input")
    return saver


def clock_text(s):
    window = s.wait_window(SAVER_CAPTION, timeout=5)
    check(window is not None, "the race window is gone")
    statics = sorted((c for c in window["children"] if c["class"].lower() == "static"), key=lambda c: c["pos"][1])
    check(statics, "the race window has no labels")
    return statics[0]["text"]


def mark_exists(s):
    return s.probe("mark")["exists"]


def end_by_key(s, saver, what):
    s.key("a", title=SAVER_CAPTION)
    check(saver.wait_end(5), f"a key did not end the full-screen saver {what}")
    check(s.cursor()["showing"], f"the cursor is hidden after the saver {what} ended")


def finish(s, what):
    check_nothing_left(s, what)
    kill_savers(s)


@contextlib.contextmanager
def fault(s, name):
    """One fault as its own check; whatever it leaves running is ended
    before the next one starts."""
    with s.part(name):
        yield
    kill_savers(s)


def close_host(s, host, pane):
    s.probe("close", "--hwnd", str(pane["host"]))
    s.next_event(host, "closed", 15)
    host.wait_end(10)


@e2e(cost=45, group="faults_preview")
def test_preview_faults(s):
    with fault(s, "host_closes_its_window"):
        host, pane = start_host(s, "--close-after", "4", "--wait", "5")
        check_card(s, host, pane)
        closed = s.next_event(host, "closed", 15)
        check(closed is not None and closed["saver_ended"] and not closed["killed"],
              f"the saver did not end with its host's window ({closed})")
        finish(s, "host_closes_its_window")

    with fault(s, "host_process_killed"):
        host, pane = start_host(s, "--wait", "5")
        check_card(s, host, pane)
        hosts = s.process_of("preview_host.exe")
        check(hosts, "the preview host's process was not found")
        for pid in hosts:
            os.kill(pid, signal.SIGKILL)
        killed_at = time.monotonic()
        check(s.wait_no_saver(5), "the preview kept running after its host was killed")
        s.note(f"preview ended {time.monotonic() - killed_at:.2f} s after its host was killed")
        finish(s, "host_process_killed")

    with fault(s, "full_screen_start_during_preview"):
        host, pane = start_host(s, "--wait", "3")
        check_card(s, host, pane)
        saver = s.saver("/s")
        check(s.wait_window(SAVER_CAPTION, children=False) is not None, "the full-screen start was blocked")
        check(s.next_event(host, "saver_ended", 5) is not None,
              "the preview kept running beside the full-screen saver")
        check(saver.running(), "the full-screen saver ended")
        end_by_key(s, saver, "started during a preview")
        close_host(s, host, pane)
        finish(s, "full_screen_start_during_preview")

    with fault(s, "preview_beside_full_screen_leaves_it_the_keys"):
        saver = start_fullscreen(s)
        host = s.host("--inactive", "--close-after", "15", "--wait", "1")
        check(s.next_event(host, "started", 20) is not None, "the preview host did not start the saver")
        check(s.next_event(host, "saver_ended", 8) is not None,
              "a preview started beside the full-screen saver kept running")
        check(not s.windows(PREVIEW_CAPTION, children=False, visible=False), "a preview window was left")
        # No focusing first: the key goes wherever the preview left the focus.
        s.xdotool("key", "a")
        check(saver.wait_end(5), "after the preview ended, a key no longer reached the full-screen saver")
        finish(s, "preview_beside_full_screen_leaves_it_the_keys")


@e2e(cost=90, group="faults_fullscreen")
def test_fullscreen_faults(s):
    with fault(s, "second_start_beside_a_running_saver"):
        first = start_fullscreen(s)
        running = set(s.saver_processes())
        events = s.launch('"C:\\korvix\\korvix.scr" /s', wait=8)
        results = [e for e in events if e.get("event") == "result"]
        check(results and results[0]["ended"], "a second /s beside a running saver kept running")
        check(set(s.saver_processes()) == running, f"saver processes {s.saver_processes()}, expected {running}")
        check(first.running(), "the first saver ended")
        end_by_key(s, first, "beside a second start")
        finish(s, "second_start_beside_a_running_saver")

    with fault(s, "two_raced_starts"):
        tries = 8
        for attempt in range(tries):
            events = s.launch('"C:\\korvix\\korvix.scr" /s', count=2, wait=6)
            ended = [e for e in events if e.get("event") == "result" and e["ended"]]
            check(len(ended) == 1, f"try {attempt + 1}: {2 - len(ended)} of two raced starts kept running")
            check(s.wait_window(SAVER_CAPTION, children=False) is not None, f"try {attempt + 1}: no saver is up")
            windows = s.windows(SAVER_CAPTION, children=False, visible=False)
            check(len(windows) == 1, f"try {attempt + 1}: {len(windows)} full-screen windows")
            check(len(s.saver_processes()) == 1, f"try {attempt + 1}: processes {s.saver_processes()}")
            time.sleep(1.0)
            s.key("a", title=SAVER_CAPTION)
            check(s.wait_no_saver(5), f"try {attempt + 1}: one key did not end the saver")
        s.note(f"two raced full-screen starts: one saver in each of {tries} tries")
        finish(s, "two_raced_starts")

    # The race above is won or lost in milliseconds; a start that finds the
    # mark of a full-screen start still without its caption must end at once.
    # The probe holds the mark until it is stopped, and the mark is asked for
    # before each start, so a slow machine cannot let it lapse unseen.
    with fault(s, "start_beside_a_full_screen_start_without_its_caption"):
        holder = s.start(["wine", s.windows_path("probe.exe"), "hold-mark", "--seconds", "600"], "hold-mark",
                         cwd=str(s.worker.bin))
        check(wait_for(lambda: mark_exists(s), 20), "the probe could not hold the full-screen mark")
        for line in ('"C:\\korvix\\korvix.scr" /s', '"C:\\korvix\\korvix.scr" /c', '"C:\\korvix\\korvix.scr" /x'):
            check(holder.running() and mark_exists(s), f"the probe's mark was gone before {line}")
            started = time.monotonic()
            events = s.launch(line, wait=8)
            results = [e for e in events if e.get("event") == "result"]
            check(results, f"launch.exe gave no result for {line} ({events})")
            check(results[0]["ended"],
                  f"{line} kept running beside a held full-screen mark ({time.monotonic() - started:.1f} s)")
            check(not s.windows(SAVER_CAPTION, children=False, visible=False), f"{line} showed a race window")
        holder.stop()
        check(wait_for(lambda: not mark_exists(s), 10), "the mark outlived the probe that held it")
        finish(s, "start_beside_a_full_screen_start_without_its_caption")

    with fault(s, "input_during_the_start_lights"):
        saver = start_fullscreen(s, settle=2.0)
        end_by_key(s, saver, "during its start lights")
        finish(s, "input_during_the_start_lights")

    with fault(s, "stopped_3_s_then_resumed"):
        saver = start_fullscreen(s, settle=RACE_UNDER_WAY)
        pids = s.saver_processes()
        check(len(pids) == 1, f"saver processes {pids}")
        before = clock_text(s)
        os.kill(pids[0], signal.SIGSTOP)
        time.sleep(3)
        os.kill(pids[0], signal.SIGCONT)
        time.sleep(1.5)
        after = clock_text(s)
        time.sleep(1.0)
        later = clock_text(s)
        check(saver.running(), "the saver ended after it was resumed")
        check(len({before, after, later}) == 3, f"the race clock did not go on: {before}, {after}, {later}")
        s.note(f"race clock {before} before SIGSTOP, {after} and {later} after SIGCONT")
        end_by_key(s, saver, "after being stopped and resumed")
        finish(s, "stopped_3_s_then_resumed")

    with fault(s, "wm_close_from_outside_restores_the_cursor"):
        saver = start_fullscreen(s)
        check(not s.cursor()["showing"], "the cursor shows over the full-screen saver")
        s.probe("close", "--title", SAVER_CAPTION)
        check(saver.wait_end(5), "WM_CLOSE did not end the full-screen saver")
        check(s.cursor()["showing"], "the cursor stayed hidden after WM_CLOSE")
        finish(s, "wm_close_from_outside_restores_the_cursor")


SOAK_SECONDS = 300
SAMPLE_EVERY = 10
# Resident memory may move by a page or two as the system pages; a leak of
# a few bytes a frame would show as megabytes over five minutes.
RSS_SLACK_KB = 1024
# Objects a frame may hold for a moment (a label drawing its text).
GDI_IN_A_FRAME = 4


@e2e(screen=(1280, 1024), cost=SOAK_SECONDS + 30, group="soak")
def test_fullscreen_soak_five_minutes(s):
    saver = start_fullscreen(s, settle=RACE_UNDER_WAY)
    window = s.require_window(SAVER_CAPTION)
    pids = s.saver_processes()
    check(len(pids) == 1, f"saver processes {pids}")
    samples = []
    started = time.monotonic()
    for k in range(SOAK_SECONDS // SAMPLE_EVERY + 1):
        sleep_until = started + k * SAMPLE_EVERY
        time.sleep(max(0.0, sleep_until - time.monotonic()))
        check(saver.running(), f"the saver ended after {time.monotonic() - started:.0f} s")
        counts = s.probe("resources", "--pid", str(window["pid"]))
        samples.append((round(time.monotonic() - started), s.resident_kb(pids[0]), counts.get("gdi_table"),
                        counts.get("handle_table"), counts.get("handles"), counts.get("gui_gdi")))
    first, last = samples[0], samples[-1]
    rss = [sample[1] for sample in samples]
    s.note(f"{len(samples)} samples over {last[0]} s at 1280x1024: resident memory {first[1]} -> {last[1]} kB "
           f"(min {min(rss)}, max {max(rss)}); GDI objects (GDI handle table) {first[2]} -> {last[2]}; "
           f"kernel handles (system handle table) {first[3]} -> {last[3]}; "
           f"GetProcessHandleCount {first[4]}, GetGuiResources {first[5]}")
    check(max(rss) - first[1] <= RSS_SLACK_KB, f"resident memory grew from {first[1]} to {max(rss)} kB: {rss}")
    # A sample can fall inside a frame, while a label holds the few objects it
    # makes and deletes as it draws; a leak would climb without end.
    gdi = [sample[2] for sample in samples]
    check(None not in gdi and max(gdi) - min(gdi) <= GDI_IN_A_FRAME, f"GDI objects varied: {gdi}")
    handles = [sample[3] for sample in samples]
    check(None not in handles and max(handles) - min(handles) <= 2, f"kernel handles varied: {handles}")
    end_by_key(s, saver, "after the soak")
    finish(s, "soak")
