"""The settings (/c, /C, none) and password (/a, /A) dialogs: captions, sizes,
placement, texts, the OK button and closing through the system close command."""

import time

from harness import (DESIGN_CAPTION, PASSWORD_CAPTION, SAVER_CAPTION, SETTINGS_CAPTION, check, children_by_class,
                     describe, e2e, near, px)

SETTINGS_TEXT = "現ﾊﾞｰｼﾞｮﾝでは、設定項目はありません。"
PASSWORD_TEXT = "現ﾊﾞｰｼﾞｮﾝではﾊﾟｽﾜｰﾄﾞに対応していません。"

SETTINGS = {"caption": SETTINGS_CAPTION, "client": (3708, 1056), "text": SETTINGS_TEXT, "taskbar": False}
PASSWORD = {"caption": PASSWORD_CAPTION, "client": (3828, 1056), "text": PASSWORD_TEXT, "taskbar": True}


def descendants(window):
    for child in window.get("children", []):
        yield child
        yield from descendants(child)


def ok_button(window):
    buttons = [c for c in descendants(window) if c["class"].lower() == "button" and c["text"] == "OK"]
    check(buttons, f"no OK button in {describe(window)}")
    return buttons[0]


def check_dialog(s, args, dialog):
    saver = s.saver(*args)
    shown = " ".join(args) or "no argument"
    window = s.require_window(dialog["caption"])
    width, height = s.screen
    client_w, client_h = (px(v) for v in dialog["client"])
    check(near(window["client"][0], client_w) and near(window["client"][1], client_h),
          f"{shown}: client {window['client']}, expected {client_w:.0f}x{client_h:.0f}")
    left, top, right, bottom = window["rect"]
    check(near((left + right) / 2, width / 2, 2) and near((top + bottom) / 2, height / 2, 2),
          f"{shown}: dialog at {window['rect']} is not centred on the {width}x{height} screen")
    check(window["visible"], f"{shown}: dialog not visible")
    check(window["flags"]["topmost"], f"{shown}: dialog not topmost")
    check(not window["flags"]["minimizebox"] and not window["flags"]["maximizebox"]
          and not window["flags"]["thickframe"], f"{shown}: dialog is resizable or has min/max boxes")
    in_taskbar = window["flags"]["appwindow"] or (window["owner"] == 0 and not window["flags"]["toolwindow"])
    check(in_taskbar == dialog["taskbar"],
          f"{shown}: dialog {'not ' if dialog['taskbar'] else ''}shown in the taskbar")
    texts = [c["text"] for c in descendants(window) if c["class"].lower() == "static"]
    check(dialog["text"] in texts, f"{shown}: message {dialog['text']!r} not among the labels {texts}")
    ok_button(window)
    check(not s.windows(SAVER_CAPTION, children=False, visible=False), f"{shown}: a race window exists")
    check(not s.windows(DESIGN_CAPTION, children=False), f"{shown}: a race window is visible beside the dialog")
    return saver, window


def press_ok_by_message(s, saver, window, shown):
    s.probe("click", "--hwnd", str(window["hwnd"]), "--button", "OK")
    check(saver.wait_end(5), f"{shown}: OK did not end the program")
    check(not s.windows(children=False, visible=False, title=window["title"]), f"{shown}: the dialog is left")


@e2e(cost=25)
def test_settings_dialog(s):
    for args in (["/c"], ["/C"], [], ["/c:1234"]):
        saver, window = check_dialog(s, args, SETTINGS)
        press_ok_by_message(s, saver, window, " ".join(args) or "no argument")


@e2e(cost=20)
def test_password_dialog(s):
    for args in (["/a"], ["/A"], ["/a", "1234"]):
        saver, window = check_dialog(s, args, PASSWORD)
        press_ok_by_message(s, saver, window, " ".join(args))


@e2e(cost=15)
def test_ok_click_with_the_pointer_ends_program(s):
    for args, dialog in ((["/c"], SETTINGS), (["/a"], PASSWORD)):
        saver, window = check_dialog(s, args, dialog)
        button = ok_button(window)
        # Centre of the button in screen coordinates.
        origin = button["client_origin"]
        x = origin[0] + button["client"][0] // 2
        y = origin[1] + button["client"][1] // 2
        s.xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        s.xdotool("click", "1")
        check(saver.wait_end(5), f"{args[0]}: a click on OK at {x},{y} did not end the program")
        remaining = s.windows(children=False, visible=False)
        left = [w["title"] for w in remaining if w["pid"] and w["title"] in
                (SETTINGS_CAPTION, PASSWORD_CAPTION, DESIGN_CAPTION, SAVER_CAPTION)]
        check(not left, f"{args[0]}: windows left after OK: {left}")


@e2e(cost=20)
def test_closing_dialog_shows_design_window(s):
    for args, dialog in ((["/c"], SETTINGS), (["/a"], PASSWORD)):
        s.place_pointer(1, 1)
        saver, window = check_dialog(s, args, dialog)
        s.probe("close", "--hwnd", str(window["hwnd"]), "--syscommand")
        race = s.wait_window(DESIGN_CAPTION, timeout=10)
        check(race is not None, f"{args[0]}: no design-size race window after closing the dialog")
        check(saver.running(), f"{args[0]}: closing the dialog ended the program")
        check(not s.windows(dialog["caption"], children=False), f"{args[0]}: the dialog is still shown")
        check(near(race["client"][0], px(5916)) and near(race["client"][1], px(4968)),
              f"{args[0]}: race window client {race['client']}, expected 394x331")
        check(not race["flags"]["topmost"], f"{args[0]}: the race window after the dialog is topmost")
        check(s.cursor()["showing"], f"{args[0]}: the cursor is hidden after closing the dialog")
        time.sleep(1.0)
        s.key("a", title=DESIGN_CAPTION)
        check(saver.wait_end(5), f"{args[0]}: a key did not end the race window shown after the dialog")
