"""The settings and password dialogs on Wayland: a window of their own of
the dialog's size, in the system's grey with its texts; OK ends the
program, closing the window shows the blank race window, which a key ends.
On a scaled output the dialog is drawn sharp at the scale's dots per inch,
on sway and on KWin; its buffers are read from the saver's own protocol
log (WAYLAND_DEBUG)."""

import json
import signal
import time

from harness_wayland import KWinDesk, black_share, buffer_facts, check, e2e, wait_for

SETTINGS_CAPTION = "Korvixｽｸﾘｰﾝｾｰﾊﾞ1999：設定"
PASSWORD_CAPTION = "ﾊﾟｽﾜｰﾄﾞ設定"
OK_CENTRE = (round((2700 + 650 / 2) / 15), round((750 + 250 / 2) / 15))  # in the dialog's pixels
GREY = (0xF0, 0xF0, 0xF0)
FRAME = (0x80, 0x80, 0x80)


def dialog_window(s, caption, timeout=5):
    """The dialog's content rectangle (x, y, width, height) on the desk."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pending = [json.loads(s.compositor.swaymsg("-t", "get_tree", "-r"))]
        while pending:
            node = pending.pop()
            if node.get("app_id") == "korvix" and node.get("name") == caption:
                rect, inner = node["rect"], node["window_rect"]
                return rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"]
            pending.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        time.sleep(0.05)
    return None


def grey_and_text(shot, x, y, width, height):
    grey = dark = 0
    for py in range(y, y + height):
        for px in range(x, x + width):
            pixel = shot.pixel(px, py)
            grey += pixel == GREY
            dark += max(pixel) < 100
    return grey / (width * height), dark


@e2e(screen=(1024, 768), group="wayland_dialogs", cost=8)
def test_wayland_dialogs_ok_ends_the_program(s):
    for switch, caption in [("/c", SETTINGS_CAPTION), ("/a", PASSWORD_CAPTION)]:
        with s.part(switch.strip("/")):
            saver = s.saver("--wayland", switch)
            window = dialog_window(s, caption)
            check(window is not None, f"no window titled {caption!r}: {s.stderr_of(saver)!r}")
            x, y, width, height = window
            check((width, height) in ((247, 70), (255, 70)), f"the dialog is {width}x{height}")
            time.sleep(0.3)
            grey, dark = grey_and_text(s.screenshot(output=None), x, y, width, height)
            check(grey > 0.6 and dark > 100, f"the dialog shows {grey:.0%} grey and {dark} dark pixels")
            s.warp(x + OK_CENTRE[0] - 1, y + OK_CENTRE[1])
            s.pointer("move 1 0", "sleep 100", "button")
            check(saver.wait_end(3), "OK did not end the program")
            check(saver.popen.returncode == 0, f"status {saver.popen.returncode}")


@e2e(screen=(1024, 768), group="wayland_dialogs", cost=8)
def test_wayland_dialog_closed_shows_the_blank_window(s):
    saver = s.saver("--wayland", "/c")
    check(dialog_window(s, SETTINGS_CAPTION) is not None, "no settings dialog")
    s.compositor.swaymsg("[app_id=korvix]", "kill")
    deadline = time.monotonic() + 5
    while black_share(s.screenshot()) < 0.99 and time.monotonic() < deadline:
        check(saver.running(), f"closing the dialog ended the program: {s.stderr_of(saver)!r}")
        time.sleep(0.05)
    check(black_share(s.screenshot("blank")) > 0.99, "no blank race window after the dialog closed")
    s.key("a")
    check(saver.wait_end(3) and saver.popen.returncode == 0, f"a key gave status {saver.popen.returncode}")


DEBUG = {"WAYLAND_DEBUG": "client"}
# Where the message's line lies, in the dialog's logical pixels: above the
# credit line (540 twips down).
MESSAGE_BAND = 540 / 15


def sharp(shot, x0, y0, x1, y1):
    """Not drawn at half the resolution and doubled: some 2x2 block of the
    area, from an even corner, is not one colour."""
    x0, y0 = x0 - x0 % 2, y0 - y0 % 2
    for y in range(y0, y1 - 1, 2):
        for x in range(x0, x1 - 1, 2):
            block = {shot.pixel(x, y), shot.pixel(x + 1, y), shot.pixel(x, y + 1), shot.pixel(x + 1, y + 1)}
            if len(block) > 1:
                return True
    return False


def text_rows(shot, x, y, width, height):
    """How many rows, first to last, the dark text within the area spans."""
    rows = [py for py in range(y, y + height)
            if sum(max(shot.pixel(px, py)) < 100 for px in range(x, x + width)) >= 2]
    return rows[-1] - rows[0] + 1 if rows else 0


def grey_box(shot, least=40):
    """The rectangle (x, y, width, height) of the screenshot's rows that hold
    a run of `least` pixels of the dialog's grey."""
    run = bytes(GREY) * least
    found = []
    for y in range(shot.height):
        row = shot.data[y * shot.width * 3:(y + 1) * shot.width * 3]
        first = row.find(run)
        if first >= 0:
            found.append((y, first // 3, (row.rfind(bytes(GREY)) // 3) + 1))
    if not found:
        return None
    left = min(x0 for _, x0, _ in found)
    right = max(x1 for _, _, x1 in found)
    return left, found[0][0], right - left, found[-1][0] - found[0][0] + 1


def frame_pixels(shot, x, y, width, height):
    """The pixels of the exact grey of the OK button's one-pixel frame."""
    return sum(shot.pixel(px, py) == FRAME for py in range(y, y + height) for px in range(x, x + width))


def dialog_drawn_at(shot, box, scale, what, dots_per_inch=None):
    """Checks the dialog's picture at `box` (in the screenshot's pixels):
    grey with its texts, not doubled, the message as tall as the scale
    makes it; with `dots_per_inch`, drawn at them and shown one buffer pixel
    a screen pixel, so the button's frame keeps its exact grey all round.
    Returns the message's height over the scale."""
    x, y, width, height = box
    grey, dark = grey_and_text(shot, x, y, width, height)
    check(grey > 0.6 and dark > 100 * scale, f"{what}: the dialog shows {grey:.0%} grey and {dark} dark pixels")
    check(sharp(shot, x, y, x + width, y + height), f"{what}: the dialog is drawn at half the resolution")
    if dots_per_inch:
        twips = 1440 / dots_per_inch
        frame = 2 * round(650 / twips) + 2 * round(250 / twips) - 4
        found = frame_pixels(shot, x, y, width, height)
        check(found >= frame, f"{what}: {found} pixels of the button's frame, not {frame}: the picture is resampled")
    return text_rows(shot, x, y, width, round(MESSAGE_BAND * scale)) / scale


def message_height_kept(heights, what):
    """The message's height, over the scale, is what it is at scale 1: the
    texts grow with the dots per inch. `heights` by scale, first 1; a part
    that failed has none."""
    if not heights or float(next(iter(heights))) != 1:
        return
    usual = heights.pop(next(iter(heights)))
    check(usual >= 9, f"{what}: the message is {usual} rows high at scale 1")
    for scale, height in heights.items():
        check(abs(height - usual) <= 0.2 * usual,
              f"{what}: at scale {scale} the message is {height:.1f} rows high a scale unit, {usual} at 1")


# (sway's scale, the dialog's logical size, its buffers, their buffer
# scale, the dots per inch shown one for one): sway 1.7 tells 2 for 1.5, so
# 1.5 draws at 192 dots per inch too, which sway shrinks to the output.
# 3708 x 1056 twips are 247 x 70 pixels at 96 dots per inch, 494 x 141 at
# 192; a buffer at scale 2 holds whole logical pixels.
SWAY_DIALOG_SCALES = [
    ("1", (247, 70), ("247", "70"), "1", 96),
    ("1.5", (247, 71), ("494", "142"), "2", None),
    ("2", (247, 71), ("494", "142"), "2", 192),
]


@e2e(screen=(1920, 1080), group="wayland_dialog_scales", cost=12)
def test_wayland_dialog_sharp_at_each_sway_scale(s):
    heights = {}
    for scale, logical, size, buffer_scale, dots_per_inch in SWAY_DIALOG_SCALES:
        with s.part(f"scale_{scale}"):
            s.compositor.swaymsg("output", "HEADLESS-1", "scale", scale)
            saver = s.saver("--wayland", "/c", env=DEBUG)
            try:
                heights[scale] = sway_dialog_at(s, saver, scale, logical, size, buffer_scale, dots_per_inch)
            finally:
                saver.stop()
    message_height_kept(heights, "sway")


def sway_dialog_at(s, saver, scale, logical, size, buffer_scale, dots_per_inch):
    window = dialog_window(s, SETTINGS_CAPTION)
    check(window is not None, f"no settings dialog: {s.stderr_of(saver)[-300:]!r}")
    x, y, width, height = window
    check((width, height) == logical, f"scale {scale}: the dialog is {width}x{height} logical pixels")
    facts = buffer_facts(s.stderr_of(saver))
    check(facts["sizes"] == {size} and facts["scales"] == {buffer_scale},
          f"scale {scale}: buffers {facts['sizes']} at {facts['scales']}, not {size} at {buffer_scale}")
    time.sleep(0.3)
    shot = s.screenshot(keep=f"dialog-sway-{scale}")
    factor = float(scale)
    box = (round(x * factor), round(y * factor), int(width * factor), int(height * factor))
    height_drawn = dialog_drawn_at(shot, box, factor, f"scale {scale}", dots_per_inch)
    # OK where the design has it, in logical pixels at every scale.
    s.warp(x + OK_CENTRE[0] - 1, y + OK_CENTRE[1])
    s.pointer("move 1 0", "sleep 100", "button")
    check(saver.wait_end(3), f"scale {scale}: OK did not end the program")
    check(saver.popen.returncode == 0, f"scale {scale}: status {saver.popen.returncode}")
    return height_drawn


@e2e(screen=(1920, 1080), group="wayland_dialog_scales", cost=10)
def test_wayland_scale_changed_under_the_dialog_keeps_its_picture(s):
    """Scale 1, then 2 while the dialog shows: the buffers take the new
    scale and hold the same 96-dots-per-inch picture pixel for pixel, so
    the toplevel takes half the logical size; OK still ends it."""
    saver = s.saver("--wayland", "/a", env=DEBUG)
    check(dialog_window(s, PASSWORD_CAPTION) is not None, f"no password dialog: {s.stderr_of(saver)[-300:]!r}")
    s.compositor.swaymsg("output", "HEADLESS-1", "scale", "2")
    check(wait_for(lambda: "2" in buffer_facts(s.stderr_of(saver))["scales"], 5, every=0.1),
          "the new scale was not taken")
    check(wait_for(lambda: (dialog_window(s, PASSWORD_CAPTION, 1) or ())[2:] == (128, 35), 5, every=0.1),
          f"the dialog is {dialog_window(s, PASSWORD_CAPTION)} after the change")
    facts = buffer_facts(s.stderr_of(saver))
    check(facts["sizes"] == {("255", "70"), ("256", "70")}, f"buffers {facts['sizes']}")
    time.sleep(0.3)
    x, y, width, height = dialog_window(s, PASSWORD_CAPTION)
    shot = s.screenshot(keep="dialog-after")
    dialog_drawn_at(shot, (2 * x, 2 * y, 2 * width, 2 * height), 1, "after the change", 96)
    ok = ((OK_CENTRE[0] + 1) // 2, OK_CENTRE[1] // 2)
    s.warp(x + ok[0] - 1, y + ok[1])
    s.pointer("move 1 0", "sleep 100", "button")
    check(saver.wait_end(3) and saver.popen.returncode == 0, f"OK after the change: {saver.popen.returncode}")


# (KWin's scale, its output's logical size, the dialog's buffers, how the
# scale is told): 247 x 70 pixels at 96 dots per inch, 371 x 106 at 144
# (a buffer of 247 x 71 logical pixels at 1.5 holds them), 494 x 141 at 192.
KWIN_DIALOG_SCALES = [
    (1, (1920, 1080), ("247", "70"), {"scales": {"1"}}),
    (1.5, (1280, 720), ("371", "107"), {"destinations": {("247", "71")}}),
    (2, (960, 540), ("494", "142"), {"scales": {"2"}}),
]


@e2e(screen=(1024, 768), group="wayland_kwin", cost=30)
def test_wayland_kwin_dialog_at_each_scale(s):
    heights = {}
    for scale, (width, height), size, told in KWIN_DIALOG_SCALES:
        with s.part(f"scale_{scale}"):
            desk = KWinDesk(s, width, height, scale if scale != 1 else None)
            try:
                saver = s.saver("--wayland", "/c", env={**desk.env(), **DEBUG})
                heights[scale] = kwin_dialog_at(s, desk, saver, scale, size, told)
            finally:
                desk.stop()
    message_height_kept(heights, "KWin")


def kwin_dialog_at(s, desk, saver, scale, size, told):
    check(wait_for(lambda: grey_box(desk.screenshot()) is not None, 15, every=0.3),
          f"no dialog on KWin at scale {scale}: {s.stderr_of(saver)[-300:]!r}")
    time.sleep(0.3)
    shot = desk.screenshot(keep=f"dialog-kwin-{scale}")
    box = grey_box(shot)
    # The buffer's pixels one for one on the screen's.
    check(abs(box[2] - int(size[0])) <= 2 and abs(box[3] - int(size[1])) <= 2,
          f"scale {scale}: the dialog covers {box[2]}x{box[3]} of the screen, not {size}")
    height_drawn = dialog_drawn_at(shot, box, scale, f"KWin at scale {scale}", round(96 * scale))
    facts = buffer_facts(s.stderr_of(saver))
    check(facts["sizes"] == {size}, f"scale {scale}: buffers {facts['sizes']}, not {size}")
    for key, values in told.items():
        check(values <= facts[key], f"scale {scale}: {key} {facts[key]}, expected {values}")
    saver.popen.send_signal(signal.SIGTERM)
    check(saver.wait_end(3) and saver.popen.returncode == -signal.SIGTERM,
          f"SIGTERM gave status {saver.popen.returncode} at scale {scale}")
    return height_drawn
