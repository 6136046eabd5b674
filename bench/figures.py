"""What the benchmark's scripts share: each figure is the median of
interleaved pairs of runs (the program, then its bare baseline, the order
turned round at every pair so that a drifting load falls on both alike),
with the least and the most of the runs beside it; a ratio is the median
of the pairs' own ratios. CPU shares come from the kernel's nanosecond run
times of every thread of a process."""

from __future__ import annotations

import os
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path


REFRESH_HZ = 60.0


def cpu_seconds(pid):
    """Run time of all the process's threads so far (schedstat)."""
    total = 0
    try:
        tasks = list(Path(f"/proc/{pid}/task").iterdir())
    except OSError:
        return 0.0
    for task in tasks:
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, IndexError, ValueError):
            pass  # a thread that just ended
    return total / 1e9


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def pair_order(pair, first, second):
    """first, second; then second, first; and so on."""
    return (first, second) if pair % 2 == 0 else (second, first)


def spread(values):
    """{"median", "least", "most"} of the values given (None left out)."""
    values = [v for v in values if v is not None]
    if not values:
        return {"median": None, "least": None, "most": None}
    return {"median": round(statistics.median(values), 6), "least": round(min(values), 6),
            "most": round(max(values), 6)}


def pair_ratios(mine, theirs):
    return [a / b for a, b in zip(mine, theirs) if a is not None and b]


def spread_row(figure, size, unit, columns, values, ratio=True, **extra):
    """A report row (bench/report.py) of two programs' runs, pair by pair:
    `values` maps each column to its list of per-run values, in pair order."""
    row = {"figure": figure, "size": size, "unit": unit, **extra}
    for column in columns:
        figures = spread(values[column])
        row[column] = figures["median"]
        row[f"{column}_range"] = [figures["least"], figures["most"]]
    if ratio and len(columns) == 2:
        figures = spread(pair_ratios(values[columns[0]], values[columns[1]]))
        row["ratio"] = figures["median"]
        row["ratio_range"] = [figures["least"], figures["most"]]
    return row


def load_average():
    return round(os.getloadavg()[0], 2)


def start_x_server(arguments, log_dir, cpu=None):
    """Starts an X server (its arguments after the display name) on a free
    display number, as the test harness picks them; returns (process, ":N")."""
    import harness  # noqa: E402  (tests/e2e)

    server, number = harness._start_x_server(lambda name: [arguments[0], name, *arguments[1:]], log_dir,
                                             Path(arguments[0]).name.lower())
    if cpu is not None:
        os.sched_setaffinity(server.pid, {cpu})
    return server, f":{number}"


def xvfb(width, height, log_dir, cpu=None):
    return start_x_server(["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"], log_dir, cpu)


DUMMY_CONFIG = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-240.0
  {modeline}
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "{mode}"
  EndSubSection
EndSection
"""


def cvt_mode(width, height, hz):
    """cvt's timings for the size and rate, the clock scaled to the kHz that
    comes nearest to the rate itself (cvt's own is a little off, and Wine
    tells programs a whole number of Hz): (modeline, its name, its refresh)."""
    text = subprocess.run(["cvt", str(width), str(height), str(hz)], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    modeline = next(line for line in text.splitlines() if line.startswith("Modeline"))
    name, timing = modeline.split('"')[1], modeline.split('"')[2].split()
    htotal, vtotal = int(timing[4]), int(timing[8])
    clock_khz = round(hz * htotal * vtotal / 1000)
    modeline = f'Modeline "{name}" {clock_khz / 1000:.3f} ' + " ".join(timing[1:])
    return modeline, name, clock_khz * 1000 / (htotal * vtotal)


class DummyDisplay:
    """Xorg's dummy driver in one mode of the refresh asked for (cvt's
    modeline), where Xvfb knows 60 Hz only. Root may name any config file. Its `name`, `process` and `stop` are
    those of the test harness's Display."""

    def __init__(self, width, height, hz, work):
        modeline, mode, self.hz = cvt_mode(width, height, hz)
        self.root = Path(tempfile.mkdtemp(prefix="dummy-", dir=work))
        config = self.root / "xorg.conf"
        config.write_text(DUMMY_CONFIG.format(modeline=modeline, mode=mode))
        self.process, self.name = start_x_server(
            ["Xorg", "-config", str(config), "-noreset", "-nolisten", "tcp", "-logfile",
             str(self.root / "xorg.log")], self.root)
        self.width, self.height = width, height

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def percentile(values, share):
    ordered = sorted(values)
    if not ordered:
        return None
    at = share * (len(ordered) - 1)
    low = int(at)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (at - low)


def frame_figures(changes, refresh_hz=REFRESH_HZ):
    gaps = [(b - a) * 1000.0 for a, b in zip(changes, changes[1:])]
    if len(gaps) < 2:
        return {"fps": None, "gap_p50_ms": None, "gap_p95_ms": None, "gap_max_ms": None,
                "gap_min_ms": None, "short_gaps": None, "doubled": None, "extra_frames": None}
    period = 1000.0 / refresh_hz
    seconds = changes[-1] - changes[0]
    # A gap under half a refresh right after a late frame is the grid of
    # deadlines catching up, one frame per refresh still; after an ordinary
    # gap it is a second frame for one refresh.
    short = [i for i, gap in enumerate(gaps) if gap < period / 2]
    doubled = [i for i in short if i == 0 or gaps[i - 1] <= period * 1.25]
    return {"fps": len(gaps) / seconds,
            "gap_p50_ms": percentile(gaps, 0.50), "gap_p95_ms": percentile(gaps, 0.95),
            "gap_max_ms": max(gaps), "gap_min_ms": min(gaps),
            "short_gaps": len(short), "doubled": len(doubled),
            # frames beyond one per refresh over the whole sample
            "extra_frames": round(len(gaps) - seconds * 1000.0 / period)}


def gap_limits(refresh_hz):
    """p95 and max of the frame gaps: at 60 Hz 17.5 and 20 ms; at another
    refresh, at most one and a half periods."""
    if abs(refresh_hz - REFRESH_HZ) < 1:
        return {"gap p95": 17.5, "gap max": 20.0}
    period = 1000.0 / refresh_hz
    return {"gap p95": 1.5 * period, "gap max": 1.5 * period}
