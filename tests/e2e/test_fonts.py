"""The race window's texts render as glyphs, not as the empty boxes a font
without them shows: in a prefix that maps the Japanese faces to the IPA
fonts, and in a fresh one that has none of the design's faces, as a user's
own Wine or a Windows without the Japanese fonts."""

from harness import SAVER_CAPTION, check, children_by_class, e2e, wait_for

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


def check_texts_render(s):
    s.place_pointer(2, 2)
    saver = s.saver("/s")
    check(s.wait_x_window(SAVER_CAPTION, timeout=25) is not None, "the race window did not appear")
    texts = race_window_texts(s)
    image = s.screenshot("texts")
    check(saver.running(), "the saver ended before the screenshot")
    for what, text, place in texts:
        with s.part(what):
            check_glyphs(image, what, tuple(place), text)


@e2e(cost=25, fresh_prefix=True, fonts_mapped=False)
def test_texts_render_without_the_japanese_fonts(s):
    check_texts_render(s)


@e2e(cost=15)
def test_texts_render_with_the_japanese_fonts_mapped(s):
    check_texts_render(s)
