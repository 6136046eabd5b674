"""Hostile command lines: each gives the mode that its first two characters
select, or ends cleanly and at once. After every line no korvix.scr process
is left in the prefix, checked by the prefix's processes, not by windows.

Lines without a pane are started through launch.exe with the exact command
line; lines that need a live pane are started by the preview host."""

import os
import signal

from harness import (DESIGN_CAPTION, PASSWORD_CAPTION, PREVIEW_CAPTION, SAVER_CAPTION, SETTINGS_CAPTION,
                     TestFailure, check, e2e, wait_for)

PROGRAM = '"C:\\korvix\\korvix.scr"'

# Windows a running outcome shows, and how an ordinary ending is asked of it.
SHOWN = {
    "fullscreen": (SAVER_CAPTION, "close"),
    "settings": (SETTINGS_CAPTION, "ok"),
    "password": (PASSWORD_CAPTION, "ok"),
    "design": (DESIGN_CAPTION, "close"),
}
ENDS = "ends"
# Longer than a Windows command line may be: the system may refuse to start it.
MAY_BE_REFUSED = 32767

LINES_WITHOUT_PANE = [
    ("empty", PROGRAM, "settings"),
    ("blanks", PROGRAM + "    ", "settings"),
    ("blanks_and_tabs", PROGRAM + " \t \t", "settings"),
    ("unterminated_quote", '"C:\\korvix\\korvix.scr /s', "settings"),
    ("unquoted_program", "C:\\korvix\\korvix.scr /s", "fullscreen"),
    ("program_path_30000", '"C:\\korvix\\' + "a" * 30000 + '.scr" /s', "fullscreen"),
    ("upper_case_s", PROGRAM + " /S", "fullscreen"),
    ("s_then_p", PROGRAM + " /s /p 1234", "fullscreen"),
    ("emoji_after_switch", PROGRAM + " /s\U0001F600", "fullscreen"),
    ("emoji_first", PROGRAM + " \U0001F600/s", "design"),
    ("lone_surrogate", PROGRAM + " /\ud800", "design"),
    ("full_width_s", PROGRAM + " \uff0f\uff53", "design"),
    ("dash_s", PROGRAM + " -s", "design"),
    ("unknown_x", PROGRAM + " /x", "design"),
    ("c_colon_handle", PROGRAM + " /c:1234", "settings"),
    ("a_handle", PROGRAM + " /a 1234", "password"),
    ("characters_100000", PROGRAM + " /s" + "x" * 99998, "fullscreen"),
    ("p_alone", PROGRAM + " /p", ENDS),
    ("p_no_digits", PROGRAM + " /p abc", ENDS),
    ("p_negative", PROGRAM + " /p -1", ENDS),
    ("p_two_to_31", PROGRAM + " /p 2147483648", ENDS),
    ("p_two_to_32", PROGRAM + " /p 4294967296", ENDS),
    ("p_hex", PROGRAM + " /p 0x1F", ENDS),
    ("p_1e400", PROGRAM + " /p 1e400", ENDS),
    ("p_nines_100000", PROGRAM + " /p " + "9" * 100000, ENDS),
    ("p_no_such_window", PROGRAM + " /p 1234", ENDS),
]

# (name, --arg text of the preview host, outcome): "preview" puts the card in
# the pane (or in the host's own top-level window for {host}).
LINES_WITH_PANE = [
    ("p_pane", "/p {pane}", "preview"),
    ("p_colon_pane", "/p:{pane}", "preview"),
    ("upper_p_tab_pane", "/P\t{pane}", "preview"),
    ("p_blanks_pane_junk", "/p    {pane}junk", "preview"),
    ("p_host_top_level_window", "/p {host}", "preview"),
    ("p_pane_plus_two_to_32", "/p {pane_wide}", ENDS),
    ("p_minus_pane", "/p {pane_negative}", ENDS),
    ("p_desktop_window", "/p {desktop}", ENDS),
    ("p_message_only_window", "/p {message}", ENDS),
    ("p_hidden_window", "/p {hidden}", ENDS),
]


def kill_savers(s):
    for pid in s.saver_processes():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    s.wait_no_saver(5)


def check_nothing_left(s, what):
    left = s.saver_processes()
    if not s.wait_no_saver(10):
        kill_savers(s)
        raise TestFailure(f"{what}: korvix.scr processes {left} were left in the prefix")


def end_shown(s, title, how):
    if how == "ok":
        s.probe("click", "--title", title, "--button", "OK")
    else:
        s.probe("close", "--title", title)


def try_line(s, name, command_line, outcome):
    events = s.launch(command_line, wait=8 if outcome == ENDS else 0)
    launched = [e for e in events if e.get("event") == "launched"]
    check(launched, f"{name}: launch.exe gave no answer ({events})")
    if not launched[0]["ok"]:
        check(len(command_line) > MAY_BE_REFUSED,
              f"{name}: the system refused a {len(command_line)}-character line (error {launched[0]['code']})")
        s.note(f"{name}: the system refused the {len(command_line)}-character command line")
        return
    if outcome == ENDS:
        result = [e for e in events if e.get("event") == "result"]
        check(result and result[0]["ended"], f"{name}: the saver did not end within 8 s")
        for title in (PREVIEW_CAPTION, DESIGN_CAPTION, SAVER_CAPTION):
            check(not s.windows(title, children=False, visible=False), f"{name}: a window {title!r} was left")
    else:
        title, how = SHOWN[outcome]
        check(s.wait_window(title, timeout=15, children=False) is not None,
              f"{name}: no window {title!r} appeared (expected {outcome})")
        end_shown(s, title, how)
    check_nothing_left(s, name)


def lines_test(s, lines):
    for name, command_line, outcome in lines:
        with s.part(name):
            try_line(s, name, command_line, outcome)
        kill_savers(s)


half = len(LINES_WITHOUT_PANE) // 2


@e2e(cost=45, group="hostile_lines_1")
def test_hostile_command_lines_1(s):
    lines_test(s, LINES_WITHOUT_PANE[:half])


@e2e(cost=45, group="hostile_lines_2")
def test_hostile_command_lines_2(s):
    lines_test(s, LINES_WITHOUT_PANE[half:])


def try_pane_line(s, name, arg, outcome):
    """`outcome` is ENDS, "preview", or a function of the host's pane event
    that gives one of them."""
    host = s.host("--arg", arg, "--close-after", "20", "--wait", "3")
    pane = s.next_event(host, "pane", 20)
    check(pane is not None and s.next_event(host, "started", 10) is not None,
          f"{name}: the preview host did not start the saver")
    if callable(outcome):
        outcome, arg = outcome(pane)
    if outcome == ENDS:
        check(s.next_event(host, "saver_ended", 8) is not None, f"{name}: the saver did not end within 8 s")
        check(not s.windows(PREVIEW_CAPTION, children=False, visible=False), f"{name}: a preview window was left")
        tree = s.tree(pane["pane"])
        check(tree is not None and not tree["children"], f"{name}: a window was left in the pane")
    else:
        parent = pane["host"] if "{host}" in arg else pane["pane"]
        card = wait_for(lambda: next((c for c in (s.tree(parent) or {}).get("children", [])
                                      if c["text"] == PREVIEW_CAPTION), None), 15, every=0.2)
        check(card is not None, f"{name}: no preview card appeared in window {parent}")
        check(s.next_event(host, "saver_ended", 0) is None, f"{name}: the preview ended by itself")
    s.probe("close", "--hwnd", str(pane["host"]))
    check(s.next_event(host, "closed", 15) is not None, f"{name}: the host did not close")
    check(host.wait_end(10), f"{name}: the host did not exit")
    check_nothing_left(s, name)


@e2e(cost=45, group="hostile_panes")
def test_hostile_pane_handles(s):
    for name, arg, outcome in LINES_WITH_PANE:
        with s.part(name):
            try_pane_line(s, name, arg, outcome)
        kill_savers(s)
    # A handle that may become the saver's own window: Wine matches a handle
    # whose upper half is 0 by its slot alone, and a new window tends to get
    # the slot that the last saver's window left free. The host's windows,
    # made first, may take it instead: then the handle names that window,
    # and the saver treats it as it would be named in full.
    with s.part("p_handle_of_own_window"):
        saver = s.saver("/x")
        window = s.wait_window(DESIGN_CAPTION, children=False)
        check(window is not None, "the /x saver did not show its window")
        s.probe("close", "--hwnd", str(window["hwnd"]))
        check(saver.wait_end(10), "the /x saver did not end on WM_CLOSE")
        slot = window["hwnd"] & 0xFFFF

        def outcome_by_owner(pane):
            for role, arg, outcome in (("pane", "/p {pane}", "preview"), ("host", "/p {host}", "preview"),
                                       ("message", "/p {message}", ENDS), ("hidden", "/p {hidden}", ENDS)):
                if pane[role] & 0xFFFF == slot:
                    s.note(f"p_handle_of_own_window: slot {slot:#x} went to the host's {role} window")
                    return outcome, arg
            return ENDS, f"/p {slot}"

        try_pane_line(s, "p_handle_of_own_window", f"/p {slot}", outcome_by_owner)
    kill_savers(s)
