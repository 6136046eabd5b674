"""Writes a screenshot of one KWin output as a binary PPM on standard output,
through KWin's ScreenShot2 D-Bus interface at the output's native
resolution. Run with the system's Python (python3-dbus), on KWin's session
bus, as KWin's user. Usage: kwin_screenshot.py OUTPUT"""

import os
import sys

import dbus


def main():
    bus = dbus.SessionBus()
    screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    meta = screenshot.CaptureScreen(sys.argv[1], {"native-resolution": True}, dbus.types.UnixFd(write_end))
    os.close(write_end)
    chunks = []
    while True:
        chunk = os.read(read_end, 1 << 20)
        if not chunk:
            break
        chunks.append(chunk)
    data = b"".join(chunks)
    width, height, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
    # QImage's 32-bit formats: B, G, R, A in memory.
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        out = memoryview(rgb)[y * width * 3:(y + 1) * width * 3]
        out[0::3] = row[2::4]
        out[1::3] = row[1::4]
        out[2::3] = row[0::4]
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))


if __name__ == "__main__":
    main()
