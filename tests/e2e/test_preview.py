"""Preview mode (/p <pane>): the saver's window inside the host's pane, its
ending with the host, beside a full-screen start, and on bad pane handles.

Under Wine a child window owned by another process does not render, so the
preview is checked through its window tree, not through screenshots."""

import time

from harness import PREVIEW_CAPTION, PROPS_TITLE, SAVER_CAPTION, Skip, TestFailure, check, e2e, wait_for


def start_host(s, *options):
    host = s.host(*options)
    pane = s.next_event(host, "pane", 20)
    check(pane is not None, f"the preview host did not open its pane (output {host.lines})")
    started = s.next_event(host, "started", 10)
    check(started is not None, "the preview host did not start the saver")
    return host, pane


def preview_window(s, pane, timeout=15):
    """The saver's window inside the pane, once its card is drawn: the window
    gets its caption before the first frame writes the card's labels."""
    def first_child():
        tree = s.tree(pane["pane"])
        return tree["children"][0] if tree and tree["children"] else None

    return wait_for(first_child, timeout, every=0.2,
                    until=lambda window: window and "Ver0.20" in (c["text"] for c in window["children"]))


def check_card(s, host, pane):
    window = preview_window(s, pane)
    check(window is not None, "no window appeared inside the preview pane")
    check(window["text"] == PREVIEW_CAPTION, f"the preview window is titled {window['text']!r}")
    check(window["flags"]["child"], f"the preview window has no WS_CHILD style (style {window['style']:#x})")
    check(window["parent"] == pane["pane"], f"the preview window's parent is {window['parent']}, "
                                            f"not the pane {pane['pane']}")
    check(window["client"] == pane["pane_size"], f"preview client {window['client']}, pane {pane['pane_size']}")
    check(window["pos"][:2] == [0, 0], f"preview window at {window['pos'][:2]} inside the pane, expected 0,0")
    check(window["visible"], "the preview window is not visible")
    check(not s.windows(SAVER_CAPTION, children=False, visible=False), "the preview opened a race window")
    return window


@e2e(cost=15)
def test_preview_sits_in_pane_and_ends_with_host(s):
    host, pane = start_host(s, "--wait", "5")
    window = check_card(s, host, pane)
    texts = sorted(c["text"] for c in window["children"] if c["class"].lower() == "static")
    check("Ver0.20" in texts and SAVER_CAPTION in texts, f"preview card labels {texts}")
    lists = [c for c in window["children"] if c["class"].lower() == "listbox"]
    check(all(not c["visible"] for c in lists), "the tower list is visible on the preview card")
    shown = [c for c in window["children"] if c["class"] == "KorvixPicture" and c["visible"]]
    check(len(shown) == 1 and shown[0]["pos"][:2] == [96, 15],
          f"the preview card shows sprite boxes {[c['pos'] for c in shown]}, expected one car at 96,15")
    time.sleep(1.5)
    check(s.next_event(host, "saver_ended", 0) is None, "the preview ended by itself")
    s.probe("close", "--hwnd", str(pane["host"]))
    closed = s.next_event(host, "closed", 15)
    check(closed is not None, "the preview host did not report its closing")
    check(closed["saver_ended"], "the saver kept running after the host closed its window")


@e2e(cost=15)
def test_preview_beside_fullscreen(s):
    # A preview does not block a full-screen start: its caption differs.
    host, pane = start_host(s, "--wait", "3")
    check_card(s, host, pane)
    saver = s.saver("/s")
    check(s.wait_window(SAVER_CAPTION, children=False) is not None,
          "a running preview stopped a full-screen start")
    s.probe("close", "--hwnd", str(pane["host"]))
    check(s.next_event(host, "closed", 15) is not None, "the first host did not close")
    # A preview started while a full-screen saver runs ends at once, even
    # with a good pane.
    host, pane = start_host(s, "--close-after", "12", "--wait", "1")
    ended = s.next_event(host, "saver_ended", 8)
    check(ended is not None, "a preview started beside a full-screen saver kept running")
    tree = s.tree(pane["pane"])
    check(tree is not None and not tree["children"], "a preview window was left in the pane")
    check(saver.running(), "the full-screen saver ended")


@e2e(cost=20)
def test_preview_with_bad_handle_ends_at_once(s):
    # A pane handle that was valid once: the host's pane after the host has gone.
    host, pane = start_host(s, "--arg", "/x", "--close-after", "0.5")
    check(s.next_event(host, "closed", 15) is not None, "the first host did not close")
    check(host.wait_end(10), "the first host did not exit")
    stale = str(pane["pane"])
    for arg in ("/p abc", "/p 0", "/p 99999999999", "/p " + stale, "/p"):
        host, _ = start_host(s, "--arg", arg, "--close-after", "12", "--wait", "1")
        ended = s.next_event(host, "saver_ended", 8)
        check(ended is not None, f"the saver started with {arg!r} beside an open {PROPS_TITLE!r} kept running")
        check(not s.windows(PREVIEW_CAPTION, children=False, visible=False),
              f"{arg!r} left a preview window")
        s.probe("close", "--hwnd", str(_["host"]))
        host.wait_end(10)


@e2e(cost=15)
def test_preview_input(s):
    host, pane = start_host(s, "--wait", "3")
    check_card(s, host, pane)
    x = pane["pane_screen"][0] + pane["pane_size"][0] // 2
    y = pane["pane_screen"][1] + pane["pane_size"][1] // 2
    s.place_pointer(x - 60, y - 50)
    s.xdotool("mousemove", str(x - 20), str(y - 20))
    time.sleep(0.5)
    s.xdotool("mousemove", str(x), str(y))
    time.sleep(0.3)
    s.key("a", title=PROPS_TITLE)
    time.sleep(1.5)
    check(s.next_event(host, "saver_ended", 0) is None, "a key or a pointer movement ended the preview")
    s.xdotool("click", "1")
    if s.next_event(host, "saver_ended", 5) is None:
        # Only when Wine itself never saw the pointer over the pane did the
        # click not reach the desktop; then it cannot be tested here.
        cursor = s.cursor()
        if cursor["pos"] != [x, y]:
            raise Skip(f"Wine saw the pointer at {cursor['pos']}, not over the pane at {x},{y}: "
                       "synthetic input does not reach the preview here")
        raise TestFailure(f"a click at {x},{y} over the preview did not end it")
