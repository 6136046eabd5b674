"""The Windows switches on X: /p draws the preview card into a window the
test host owns; /c and /a open the two dialogs as small X windows."""

import time

from harness_native import (DESIGN_CAPTION, PASSWORD_CAPTION, PREVIEW_CAPTION, SAVER_CAPTION, SETTINGS_CAPTION,
                            check, children_by_class, e2e, near, px, size_of)

PANE = (200, 150, 152, 112)
SETTINGS_TEXT = "現ﾊﾞｰｼﾞｮﾝでは、設定項目はありません。"
PASSWORD_TEXT = "現ﾊﾞｰｼﾞｮﾝではﾊﾟｽﾜｰﾄﾞに対応していません。"
SETTINGS = {"caption": SETTINGS_CAPTION, "client": (3708, 1056), "text": SETTINGS_TEXT}
PASSWORD = {"caption": PASSWORD_CAPTION, "client": (3828, 1056), "text": PASSWORD_TEXT}


def preview_window(s, pane, timeout=5):
    window = s.wait_child(pane.window, timeout)
    check(window is not None, "no preview appeared inside the pane")
    return window


@e2e(cost=6)
def test_native_preview_card_in_pane(s):
    pane = s.host(*PANE)
    saver = s.saver("/p", str(pane.window))
    window = preview_window(s, pane)
    time.sleep(0.5)
    window = s.find(window["id"])
    check(window["name"] == PREVIEW_CAPTION, f"the preview window is named {window['name']!r}")
    check(window["pos"] == [0, 0, PANE[2], PANE[3]], f"the preview is at {window['pos']} in the pane")
    texts = sorted(c["name"] for c in children_by_class(window, "KorvixLabel"))
    check(texts == sorted([SAVER_CAPTION, "Ver0.20"]), f"preview card labels {texts}")
    check(not any(c["mapped"] for c in children_by_class(window, "KorvixList")), "the tower shows on the card")
    shown = [c for c in children_by_class(window, "KorvixPicture") if c["mapped"]]
    check(len(shown) == 1 and shown[0]["pos"][:2] == [96, 15] and size_of(shown[0]["pos"]) == (45, 100),
          f"the card shows sprite boxes {[c['pos'] for c in shown]}, expected one car at 96,15")
    shot = s.screenshot()
    car = shot.lit_count(PANE[0] + 96, PANE[1] + 15, PANE[0] + 141, PANE[1] + 100)
    check(car >= 300, f"the card's car shows only {car} lit pixels")
    s.xdotool("mousemove", str(PANE[0] + 60), str(PANE[1] + 60))
    s.xdotool("key", "a")
    time.sleep(0.5)
    check(saver.running(), "a key ended the preview")
    s.xdotool("click", "1")
    check(saver.wait_end(3), "a click on the preview did not end it")


@e2e(cost=4)
def test_native_preview_ends_with_its_pane(s):
    pane = s.host(*PANE)
    saver = s.saver("/p", hex(pane.window))
    preview_window(s, pane)
    s.destroy_host(pane)
    check(saver.wait_end(3), "the preview kept running after its pane was destroyed")
    check("destroyed" in s.stderr_of(saver), f"it said {s.stderr_of(saver)!r}")


def open_dialog(s, args, dialog):
    saver = s.saver(*args)
    window = s.require_top_window(dialog["caption"])
    width, height = s.screen
    w, h = size_of(window["pos"])
    client_w, client_h = (px(v) for v in dialog["client"])
    check(near(w, client_w) and near(h, client_h), f"{args}: dialog is {w}x{h}, expected "
                                                   f"{client_w:.0f}x{client_h:.0f}")
    left, top, right, bottom = window["pos"]
    check(near((left + right) / 2, width / 2, 2) and near((top + bottom) / 2, height / 2, 2),
          f"{args}: dialog at {window['pos']} is not centred")
    texts = [c["name"] for c in children_by_class(window, "KorvixLabel")]
    check(dialog["text"] in texts and "Korvix Works" in texts, f"{args}: labels {texts}")
    buttons = [c for c in children_by_class(window, "KorvixButton") if c["name"] == "OK"]
    check(buttons, f"{args}: no OK button")
    check(not s.top_windows(SAVER_CAPTION, mapped=False), f"{args}: a race window exists")
    check(not s.top_windows(DESIGN_CAPTION), f"{args}: the race window shows beside the dialog")
    return saver, window, buttons[0]


@e2e(cost=8)
def test_native_dialogs_end_on_ok(s):
    for args, dialog in ((["/c"], SETTINGS), (["/C:1234"], SETTINGS), (["/a"], PASSWORD), (["/A"], PASSWORD)):
        saver, window, button = open_dialog(s, args, dialog)
        x = window["pos"][0] + (button["pos"][0] + button["pos"][2]) // 2
        y = window["pos"][1] + (button["pos"][1] + button["pos"][3]) // 2
        s.xdotool("mousemove", str(x), str(y))
        time.sleep(0.2)
        s.xdotool("click", "1")
        check(saver.wait_end(3), f"{args}: OK did not end the program")
        check(saver.popen.returncode == 0, f"{args}: ended with status {saver.popen.returncode}")
        check(not s.top_windows(dialog["caption"], mapped=False), f"{args}: the dialog is left")


@e2e(cost=6)
def test_native_dialog_close_box_leaves_design_window(s):
    saver, window, _ = open_dialog(s, ["/c"], SETTINGS)
    s.probe_native("close", str(window["id"]))
    design = s.require_top_window(DESIGN_CAPTION)
    check(not s.top_windows(SETTINGS_CAPTION, mapped=False), "the dialog is still there after its close box")
    w, h = size_of(design["pos"])
    check(near(w, px(5916)) and near(h, px(4968)), f"the design window is {w}x{h}")
    check(saver.running(), "closing the dialog ended the program")
    s.xdotool("mousemove", str(design["pos"][0] + 100), str(design["pos"][1] + 100))
    s.xdotool("key", "space")
    check(saver.wait_end(3), "a key did not end the design window")
