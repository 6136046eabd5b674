"""What sway's headless outputs cannot show, against test_compositor: the
race's output unplugged under the race, another output unplugged, a
protocol error, a compositor without the layer shell (GNOME's), which
gets one full-screen toplevel, and a touch screen, which sway's headless
seat has not."""

import signal
import time

from harness_wayland import TestCompositor, check, e2e, failure_message


def saver_on(s, compositor, *args):
    saver = s.saver(*args, env=compositor.env())
    check(compositor.wait_line("mapped 1 800x600"), f"no surface on TEST-1: {compositor.seen()}, "
                                                    f"{s.stderr_of(saver)!r}")
    return saver


def saver_on_both_outputs(s):
    """The race on TEST-1 and the black surface on TEST-2."""
    compositor = TestCompositor(s)
    saver = saver_on(s, compositor)
    check(compositor.wait_line("mapped 2 640x480"), f"no black surface on TEST-2: {compositor.seen()}")
    return compositor, saver


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_race_output_unplugged(s):
    compositor, saver = saver_on_both_outputs(s)
    compositor.command("remove 1")
    message = failure_message(s, saver, "with its race's output gone")
    check("TEST-1" in message and "removed" in message, f"no clear message: {message!r}")


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_other_output_unplugged(s):
    compositor, saver = saver_on_both_outputs(s)
    compositor.command("remove 2")
    time.sleep(0.7)
    check(saver.running(), f"unplugging the other output ended the saver: {s.stderr_of(saver)!r}")
    saver.popen.send_signal(signal.SIGTERM)
    check(saver.wait_end(3) and saver.popen.returncode == -signal.SIGTERM,
          f"SIGTERM gave status {saver.popen.returncode}")


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_protocol_error(s):
    compositor = TestCompositor(s)
    saver = saver_on(s, compositor)
    compositor.command("error")
    message = failure_message(s, saver, "after a protocol error")
    check("protocol error" in message and "zwlr_layer_surface_v1" in message, f"no clear message: {message!r}")


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_without_layer_shell_one_fullscreen_toplevel(s):
    compositor = TestCompositor(s, "--no-layer-shell")
    saver = s.saver(env=compositor.env())
    check(compositor.wait_line("fullscreen 1"), f"no full-screen request on TEST-1: {compositor.seen()}")
    check(compositor.wait_line("mapped 1 800x600"), f"the toplevel was not drawn: {compositor.seen()}")
    time.sleep(0.5)
    check(not any(line.startswith("mapped 2") for line in compositor.seen()),
          f"a second output got a surface without the layer shell: {compositor.seen()}")
    message = s.stderr_of(saver).strip().splitlines()
    check(len(message) == 1 and "no layer shell" in message[0], f"the message on standard error: {message}")
    check(saver.running(), "the saver ended")
    saver.popen.send_signal(signal.SIGINT)
    check(saver.wait_end(3) and saver.popen.returncode == -signal.SIGINT,
          f"SIGINT gave status {saver.popen.returncode}")


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=8)
def test_wayland_touch_ends_the_race(s):
    """A finger put down ends the saver as a button does, on the race's
    output and on the black one."""
    for output in (1, 2):
        with s.part(f"TEST-{output}"):
            compositor, saver = saver_on_both_outputs(s)
            time.sleep(0.3)
            check(saver.running(), f"the saver ended before the touch: {s.stderr_of(saver)!r}")
            compositor.command(f"touch {output}")
            check(compositor.wait_line(f"touched {output}"), f"the saver took no wl_touch: {compositor.seen()}")
            check(saver.wait_end(3), f"a touch on TEST-{output} did not end the saver")
            check(saver.popen.returncode == 0, f"status {saver.popen.returncode} after a touch")


# (the whole scale the outputs tell, TEST-1's first buffer): a scale of 0
# is no scale.
SCALE_CASES = [("0", "mapped 1 800x600"), ("1", "mapped 1 800x600"), ("2", "mapped 1 1600x1200")]


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=8)
def test_wayland_whole_scales_and_a_resized_output(s):
    for scale, mapped in SCALE_CASES:
        with s.part(f"scale_{scale}"):
            compositor = TestCompositor(s, "--scale", scale)
            saver = s.saver(env=compositor.env())
            check(compositor.wait_line(mapped), f"scale {scale}: {compositor.seen()} {s.stderr_of(saver)!r}")
            if scale == "2":
                # The output tells another size after its scale: buffers of
                # the new size at the same scale.
                compositor.command("resize 1 700 500")
                check(compositor.wait_line("buffer 1 1400x1000"), f"after the resize: {compositor.seen()}")
            check(saver.running(), f"scale {scale}: the saver ended: {s.stderr_of(saver)!r}")
            saver.stop()


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_absurd_scale_ends_with_a_message(s):
    compositor = TestCompositor(s, "--scale", "100000")
    saver = s.saver(env=compositor.env())
    message = failure_message(s, saver, "on outputs of an absurd scale")
    check("TEST-1" in message and "scale of 100000" in message, f"no clear message: {message!r}")


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_viewport_black_output_and_its_protocol_error(s):
    """With a viewporter the black output shows a small square stretched, no
    buffer of its size; an error on a viewport ends the saver with a
    message."""
    compositor = TestCompositor(s, "--viewporter")
    saver = saver_on(s, compositor)
    check(compositor.wait_line("mapped 2 8x8"), f"the black output's buffer: {compositor.seen()}")
    compositor.command("error viewport")
    message = failure_message(s, saver, "after an error on its viewport")
    check("protocol error" in message and "wp_viewport" in message, f"no clear message: {message!r}")


# (the whole scale the outputs tell, the settings dialog's first buffer):
# a scale of 0 is no scale; 3708 x 1056 twips at 96 dots per inch a scale
# unit, in buffers of whole logical pixels. The compositor configures the
# dialog full screen at its output's size, which the dialog does not take.
DIALOG_SCALE_CASES = [("0", "mapped 1 247x70"), ("1", "mapped 1 247x70"), ("2", "mapped 1 494x142"),
                      ("3", "mapped 1 744x213")]


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=8)
def test_wayland_dialog_at_whole_scales_keeps_its_size(s):
    for scale, mapped in DIALOG_SCALE_CASES:
        with s.part(f"scale_{scale}"):
            compositor = TestCompositor(s, "--scale", scale, "--viewporter")
            saver = s.saver("--wayland", "/c", env=compositor.env())
            try:
                check(compositor.wait_line(mapped), f"scale {scale}: {compositor.seen()} {s.stderr_of(saver)!r}")
                time.sleep(0.3)
                check(saver.running(), f"scale {scale}: the dialog ended: {s.stderr_of(saver)!r}")
                check(not any(line.startswith("buffer 1") for line in compositor.seen()),
                      f"scale {scale}: the dialog took another size: {compositor.seen()}")
            finally:
                saver.stop()


@e2e(screen=(1024, 768), group="wayland_test_compositor", cost=5)
def test_wayland_dialog_viewport_error_and_absurd_scale_end_with_a_message(s):
    compositor = TestCompositor(s, "--viewporter", "--scale", "2")
    saver = s.saver("--wayland", "/a", env=compositor.env())
    check(compositor.wait_line("mapped 1 510x142"), f"no password dialog: {compositor.seen()} {s.stderr_of(saver)!r}")
    compositor.command("error viewport")
    message = failure_message(s, saver, "after an error on its dialog's viewport")
    check("protocol error" in message and "wp_viewport" in message, f"no clear message: {message!r}")
    absurd = TestCompositor(s, "--scale", "100000")
    saver = s.saver("--wayland", "/c", env=absurd.env())
    message = failure_message(s, saver, "on outputs of an absurd scale")
    check("TEST-1" in message and "scale of 100000" in message, f"no clear message: {message!r}")
