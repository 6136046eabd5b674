"""The race window's texts render as glyphs, not as the empty boxes a font
without them shows, and the tower in a fixed-pitch face, its columns lined
up: in a prefix that maps the Japanese faces to the IPA fonts, and in a
fresh one that has none of the design's faces, as a user's own Wine or a
Windows without the Japanese fonts (there the installed IPAGothic, not
Wine's proportional Tahoma)."""

import shutil
import subprocess

from harness import SAVER_CAPTION, Skip, check, children_by_class, e2e, wait_for

LIT = 100  # a text pixel, anti-aliased edges aside


def bands(image, box):
    """The runs of rows of `box` (x0, y0, x1, y1) that hold a lit pixel."""
    x0, y0, x1, y1 = box
    found, start = [], None
    for y in range(y0, y1 + 1):
        lit = y < y1 and image.lit_count(x0, y, x1, y + 1, LIT) > 0
        if lit and start is None:
            start = y
        elif not lit and start is not None:
            found.append((start, y))
            start = None
    return found


def shapes(image, box):
    """Each run of lit columns in each band of `box`, as its tight bounds
    (x0, y0, x1, y1): a glyph, or several that touch."""
    x0, _, x1, _ = box
    found = []
    for top, bottom in bands(image, box):
        start = None
        for x in range(x0, x1 + 1):
            lit = x < x1 and image.lit_count(x, top, x + 1, bottom, LIT) > 0
            if lit and start is None:
                start = x
            elif not lit and start is not None:
                rows = [y for y in range(top, bottom) if image.lit_count(start, y, x, y + 1, LIT)]
                found.append((start, rows[0], x, rows[-1] + 1))
                start = None
    return found


def is_box(image, shape):
    """The missing-glyph box: a hollow rectangle, its four edges lit and
    its middle third dark (its frame may be several pixels thick)."""
    x0, y0, x1, y1 = shape
    width, height = x1 - x0, y1 - y0
    if width < 4 or height < 6:
        return False
    edges = [image.lit_count(x0, y0, x1, y0 + 1, LIT) / width, image.lit_count(x0, y1 - 1, x1, y1, LIT) / width,
             image.lit_count(x0, y0, x0 + 1, y1, LIT) / height, image.lit_count(x1 - 1, y0, x1, y1, LIT) / height]
    mx0, my0, mx1, my1 = x0 + width // 3, y0 + height // 3, x1 - width // 3, y1 - height // 3
    middle = max(1, (mx1 - mx0) * (my1 - my0))
    return min(edges) >= 0.85 and image.lit_count(mx0, my0, mx1, my1, LIT) / middle <= 0.1


def check_glyphs(image, what, box, text):
    """`text` shows as glyphs in `box`: shapes of several heights (a colon
    or a hyphen is lower than a digit), none of them a box."""
    found = shapes(image, box)
    boxes = [shape for shape in found if is_box(image, shape)]
    check(found, f"the {what} ({text!r}) shows nothing at {box}")
    check(not boxes, f"the {what} ({text!r}) shows {len(boxes)} empty boxes of {len(found)} shapes, "
                     f"e.g. at {boxes[0] if boxes else None}")
    heights = sorted({y1 - y0 for _, y0, _, y1 in found})
    check(len(found) >= 3 and heights[-1] - heights[0] >= 3,
          f"the {what} ({text!r}) shows {len(found)} shapes of heights {heights}: not its glyphs")


def colon_columns(image, box):
    """The left column of each tower row's colon: the narrow shape whose lit
    rows are two dots, one above the other, with more dark rows between them
    than either dot has (an i's stem is longer than its gap)."""
    found = []
    for shape in shapes(image, box):
        x0, y0, x1, y1 = shape
        if x1 - x0 > 3 or y1 - y0 < 4:
            continue
        lit = "".join("#" if image.lit_count(x0, y, x1, y + 1, LIT) else "." for y in range(y0, y1))
        dots = lit.split(".")
        dots = [d for d in dots if d]
        if len(dots) == 2 and max(map(len, dots)) < lit.count("."):
            found.append(x0)
    return found


def check_tower_fixed_pitch(image, box, rows):
    """Every grid row pads its name to one width before its colon: in a
    fixed-pitch face the colons stand in one column, in a proportional one
    they follow each name's width."""
    columns = colon_columns(image, box)
    check(len(columns) >= rows // 2, f"found {len(columns)} colons in the tower's {rows} rows")
    check(max(columns) - min(columns) <= 1, f"the tower's colons stand at columns {sorted(set(columns))}: "
                                            "its face is not of a fixed pitch")


def race_window_texts(s):
    """(what, text, its place on the screen) for the clock, the banner and
    the tower, read from the race window as it shows the starting grid."""

    def shown():
        windows = s.windows(SAVER_CAPTION)
        if not windows:
            return None
        statics = sorted(children_by_class(windows[0], "Static"), key=lambda c: c["pos"][1])
        lists = children_by_class(windows[0], "ListBox")
        if len(statics) != 2 or not lists or not statics[1]["text"] or len(lists[0].get("rows") or []) != 22:
            return None
        return [("clock", statics[0]["text"], statics[0]["pos"]),
                ("banner", statics[1]["text"], statics[1]["pos"]),
                ("tower", " / ".join(lists[0]["rows"][:3]), lists[0]["pos"])]

    texts = wait_for(shown, 15, every=0.3)
    check(texts, "the race window did not show its clock, banner and 22 grid rows")
    return texts


def check_texts_render(s, env=None):
    s.place_pointer(2, 2)
    saver = s.saver("/s", env=env)
    check(s.wait_x_window(SAVER_CAPTION, timeout=25) is not None, "the race window did not appear")
    texts = race_window_texts(s)
    image = s.screenshot("texts")
    check(saver.running(), "the saver ended before the screenshot")
    for what, text, place in texts:
        with s.part(what):
            check_glyphs(image, what, tuple(place), text)
    with s.part("tower_in_a_fixed_pitch_face"):
        check_tower_fixed_pitch(image, tuple(texts[-1][2]), 22)


@e2e(cost=25, fresh_prefix=True, fonts_mapped=False)
def test_texts_render_without_the_japanese_fonts(s):
    check_texts_render(s)


@e2e(cost=15)
def test_texts_render_with_the_japanese_fonts_mapped(s):
    check_texts_render(s)


def japanese_locale(s):
    """LANG and LOCPATH for a Japanese Wine: the locale compiled into the
    lane's own folder, as the machine may have only C.UTF-8."""
    if not shutil.which("localedef"):
        raise Skip("localedef is missing (the locales package)")
    folder = s.worker.root / "locales"
    folder.mkdir(exist_ok=True)
    made = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(folder / "ja_JP.UTF-8")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    check(made.returncode in (0, 1) and (folder / "ja_JP.UTF-8").is_dir(), "localedef could not make ja_JP.UTF-8")
    return {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8", "LOCPATH": str(folder)}


# Wine in Japanese puts faces of its own in for some of Windows' Japanese
# ones; the tower still gets a fixed-pitch face with the glyphs.
@e2e(cost=25, fresh_prefix=True, fonts_mapped=False)
def test_texts_render_in_a_japanese_wine_without_the_japanese_fonts(s):
    check_texts_render(s, env=japanese_locale(s))
