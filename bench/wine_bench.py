#!/usr/bin/env python3
"""Measures korvix.scr against the bare baseline under Wine and Xvfb.

Runs the two programs in interleaved pairs (saver, baseline; baseline,
saver; ...) at each screen size. Every run gets its own X server and its
own wineserver, started here so their PIDs are known; a hidden holder
window starts Wine's desktop process before the measured program, so its
start is not counted. Each figure is the median of the runs with the least
and the most beside it, a ratio the median of the pairs' ratios. With
--pin every run's X server, wineserver and Wine processes share one CPU, a
different one each pair; with --refresh HZ the X server is Xorg's dummy
driver in a mode of that refresh instead of Xvfb (60 Hz). Writes one
section of figures as JSON (see bench/report.py for the format).
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

sys.path.insert(0, str(REPO / "bench"))

import harness  # noqa: E402  (Xvfb displays and the Wine font mapping)
from figures import REFRESH_HZ, DummyDisplay, frame_figures, gap_limits, pair_order, spread_row  # noqa: E402

WINE_BIN = "C:\\korvix\\"
# The saver's clock label, in pixels at 96 dpi; the baseline puts its own
# clock there too, so the same rectangle shows every frame of both.
CLOCK_RECT = (20, 7, 147, 33)


class Program:
    def __init__(self, name, exe, args, window_class):
        self.name = name
        self.exe = exe
        self.args = args
        self.window_class = window_class


PROGRAMS = {
    "saver": Program("saver", "korvix.scr", ["/s"], "KorvixRaceWindow"),
    "baseline": Program("baseline", "korvix_baseline.exe", [], "KorvixBaseline"),
}


def cpu_ns(pid):
    """CPU time of every thread of `pid` so far, in nanoseconds."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                total += int(Path(f"/proc/{pid}/task/{task}/schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                pass  # a thread that ended meanwhile
    except OSError:
        pass
    return total


def peak_rss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


class Prefix:
    """One Wine prefix for the whole bench, with the programs on its C: drive."""

    def __init__(self, root, files, log_dir):
        self.root = Path(root)
        self.path = self.root / "prefix"
        self.log_dir = log_dir
        display = harness.Display(1024, 768, log_dir)
        try:
            env = self.env(display.name)
            quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
            subprocess.run(["wineboot", "--init"], env=env, timeout=300, **quiet)
            subprocess.run(["wineserver", "-w"], env=env, timeout=300)
            reg = self.root / "fonts.reg"
            harness.write_font_replacements(reg)
            subprocess.run(["wine", "regedit", "/S", str(reg)], env=env, timeout=120, **quiet)
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        finally:
            display.stop()
        bin_dir = self.path / "drive_c" / "korvix"
        bin_dir.mkdir(parents=True, exist_ok=True)
        for name, source in files.items():
            shutil.copy2(source, bin_dir / name)

    def env(self, display_name):
        env = dict(os.environ)
        env.update({"WINEPREFIX": str(self.path), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                    "DISPLAY": display_name})
        return env

    def server_socket(self):
        info = os.stat(self.path)
        return Path(f"/tmp/.wine-{os.getuid()}/server-{info.st_dev:x}-{info.st_ino:x}/socket")


class Stage:
    """One run's own Xvfb, wineserver and holder window."""

    def __init__(self, prefix, width, height, xwatch, refresh=None, cpu=None, monitors=()):
        self.prefix = prefix
        self.width, self.height = width, height
        self.xwatch = xwatch
        self.pinned_cpu = cpu
        if refresh:
            self.display = DummyDisplay(width, height, refresh, prefix.log_dir)
            self.refresh_hz = self.display.hz
        else:
            # With `monitors`, a nested Xephyr desk; the race covers the first.
            self.display = harness.Display(width, height, prefix.log_dir, monitors)
            self.refresh_hz = REFRESH_HZ
        if cpu is not None:
            os.sched_setaffinity(self.display.process.pid, {cpu})
        self.env = prefix.env(self.display.name)
        self.processes = []
        socket = prefix.server_socket()
        self.server = self.spawn(["wineserver", "-f", "-p"])
        deadline = time.monotonic() + 20
        while not socket.exists() and time.monotonic() < deadline:
            time.sleep(0.02)
        self.holder = self.spawn(["wine", WINE_BIN + "korvix_wine_helper.exe", "hold"],
                                 stdout=subprocess.PIPE)
        line = self.holder.stdout.readline().decode("utf-8", "replace")
        if '"holding":true' not in line:
            raise RuntimeError("the holder window did not open")
        time.sleep(1.0)  # the desktop's own processes settle

    def spawn(self, args, stdout=subprocess.DEVNULL):
        pin = (lambda: os.sched_setaffinity(0, {self.pinned_cpu})) if self.pinned_cpu is not None else None
        process = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout,
                                   stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=pin,
                                   cwd=str(self.prefix.path / "drive_c" / "korvix"))
        self.processes.append(process)
        return process

    def watch(self, *args, timeout=60):
        result = subprocess.run([str(self.xwatch), *map(str, args)], env=self.env, timeout=timeout,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return json.loads(result.stdout.decode().strip().splitlines()[-1])

    def start_watched(self, program):
        """Starts `program`; returns (process, start moment, mapped moment, exit record)."""
        watcher = subprocess.Popen([str(self.xwatch), "mapped", str(self.width), str(self.height), "30",
                                    *map(str, CLOCK_RECT)],
                                   env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        watcher.stdout.readline()  # ready
        started = time.monotonic()
        process = self.spawn(["wine", WINE_BIN + program.exe, *program.args])
        ended = {}

        def wait_exit():
            process.wait()
            ended["at"] = time.monotonic()

        thread = threading.Thread(target=wait_exit, daemon=True)
        thread.start()
        line = watcher.stdout.readline().decode()
        watcher.wait(5)
        seen = json.loads(line) if line.strip() else {}
        self.drawn = seen.get("drawn")
        return process, started, seen.get("mapped"), ended, thread

    def cpu(self, pid):
        return {"program": cpu_ns(pid), "wineserver": cpu_ns(self.server.pid),
                "xvfb": cpu_ns(self.display.process.pid)}

    def close(self):
        for process in self.processes:
            if process is self.server:
                continue
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except (ProcessLookupError, PermissionError):
                    pass
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        self.display.stop()


def cpu_rates(before, after, seconds):
    return {key: (after[key] - before[key]) / 1e9 / seconds for key in before}


def sample_cpu(stage, pid, start, length):
    sleep_until(start)
    before, t0 = stage.cpu(pid), time.monotonic()
    sleep_until(start + length)
    after, t1 = stage.cpu(pid), time.monotonic()
    rates = cpu_rates(before, after, t1 - t0)
    rates["total"] = rates["program"] + rates["wineserver"] + rates["xvfb"]
    return rates


def measure_run(stage, program, options):
    """One run: start-up, three CPU samples, frames, peak memory, key to exit."""
    process, started, mapped, ended, exit_thread = stage.start_watched(program)
    record = {"program": program.name, "load_average": os.getloadavg()[0]}
    if mapped is None:
        raise RuntimeError(f"{program.name}: no full-screen window appeared")
    record["startup_ms"] = (mapped - started) * 1000.0
    # The first frame whose pixels differ from the black window: the clock.
    record["first_drawn_ms"] = (stage.drawn - started) * 1000.0 if stage.drawn else None
    # The saver's start lights run for six seconds from its first frame.
    record["cpu_lights"] = sample_cpu(stage, process.pid, mapped + 1.5, 3.5)
    sleep_until(mapped + 5.3)
    first = stage.watch("changes", *CLOCK_RECT, 10, "first")
    race_start = first["changes"][0] if first["changes"] else time.monotonic()
    # Cars behind the front rows join 150 ms apart; the last is in view 3.15 s
    # after the start, the pole car leaves the top 4.17 s after it.
    record["cpu_all_cars"] = sample_cpu(stage, process.pid, race_start + 3.25, 0.85)
    sleep_until(race_start + 4.5)
    frames = stage.watch("changes", *CLOCK_RECT, options.frame_seconds,
                         timeout=options.frame_seconds + 30)
    record["frames"] = frame_figures(frames["changes"], stage.refresh_hz)
    record["refresh_hz"] = stage.refresh_hz
    record["cpu_late"] = sample_cpu(stage, process.pid, race_start + options.late, 3.0)
    record["peak_rss_kib"] = peak_rss_kib(process.pid)
    pressed = stage.watch("key")["pressed"]
    exit_thread.join(10)
    record["key_to_exit_ms"] = (ended["at"] - pressed) * 1000.0 if "at" in ended else None
    return record


def measure_close(stage, program):
    """WM_CLOSE, posted from another Wine process, to the end of the program."""
    process, _, mapped, _, exit_thread = stage.start_watched(program)
    if mapped is None:
        return None
    sleep_until(mapped + 1.0)
    result = subprocess.run(["wine", WINE_BIN + "korvix_wine_helper.exe", "close", program.window_class],
                            env=stage.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60,
                            cwd=str(stage.prefix.path / "drive_c" / "korvix"))
    exit_thread.join(15)
    lines = [l for l in result.stdout.decode("utf-8", "replace").splitlines() if l.startswith("{")]
    answer = json.loads(lines[-1]) if lines else {}
    return answer.get("close_ms") if answer.get("ended") else None


def key_to_exit(stage, program, settle=2.0):
    """A key pressed over a started program, to the end of its process."""
    process, _, mapped, ended, exit_thread = stage.start_watched(program)
    if mapped is None:
        return None
    sleep_until(mapped + settle)
    pressed = stage.watch("key")["pressed"]
    exit_thread.join(10)
    return (ended["at"] - pressed) * 1000.0 if "at" in ended else None


# The desk of two monitors, as Xephyr's two Xinerama screens.
DESK = ((1024, 768), (800, 600))


def measure_desk(prefix, options):
    """Key and WM_CLOSE to the end of the saver on two monitors: every
    window, the covers too, must go at once."""
    stage = Stage(prefix, *DESK[0], options.xwatch, monitors=DESK)
    try:
        return {"desk_key_to_exit_ms": key_to_exit(stage, PROGRAMS["saver"]),
                "desk_close_ms": measure_close(stage, PROGRAMS["saver"])}
    finally:
        stage.close()


# Messages another Windows program sends the race window as fast as it can
# (probe.exe flood): repaints, timers, setting changes, pointer moves that
# stay where the pointer is.
FLOODS = ("invalidate", "timer", "setting", "mousemove")


def measure_flood(stage, program, kind, options):
    """Frames while `kind` floods the running race: fps and gaps from the
    clock's changes, and the flood's rate."""
    process, _, mapped, ended, exit_thread = stage.start_watched(program)
    if mapped is None:
        return None
    sleep_until(mapped + 7.0)
    found = subprocess.run(["wine", WINE_BIN + "probe.exe", "find", "--title", "Korvixｽｸﾘｰﾝｾｰﾊﾞ"], env=stage.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60,
                           cwd=str(stage.prefix.path / "drive_c" / "korvix")).stdout.decode("utf-8", "replace")
    hwnds = json.loads(found.strip().splitlines()[-1]).get("hwnds") if found.strip() else None
    if not hwnds:
        return None
    seconds = int(options.frame_seconds) + 3
    flood = stage.spawn(["wine", WINE_BIN + "probe.exe", "flood", "--hwnd", str(hwnds[0]), "--kind", kind,
                         "--seconds", str(seconds)], stdout=subprocess.PIPE)
    time.sleep(1.5)
    frames = stage.watch("changes", *CLOCK_RECT, options.frame_seconds, timeout=options.frame_seconds + 30)
    record = frame_figures(frames["changes"])
    out = flood.communicate(timeout=seconds + 30)[0].decode("utf-8", "replace").strip().splitlines()
    record["per_second"] = json.loads(out[-1]).get("per_second") if out and out[-1].startswith("{") else None
    stage.watch("key")
    exit_thread.join(10)
    return record


def run_floods(prefix, size, options):
    stage = Stage(prefix, *size, options.xwatch)
    try:
        return {kind: measure_flood(stage, PROGRAMS["saver"], kind, options) for kind in FLOODS}
    finally:
        stage.close()


def flood_rows(size, floods):
    rows = []
    for kind, record in floods.items():
        record = record or {}
        for key, label, unit, target, limit in (
                ("fps", "frames per second under a flood of {kind} messages ({rate:.0f}/s)", "1/s", ">= 55", 55),
                ("gap_max_ms", "  the longest frame gap under it", "ms", "<= 50", 50),
                ("doubled", "  two frames within one refresh under it", "count", "<= 0", 0)):
            value = record.get(key)
            met = value is not None and (value >= limit if key == "fps" else value <= limit)
            rows.append({"figure": label.format(kind=kind, rate=record.get("per_second") or 0),
                         "key": f"flood.{kind}.{key}", "size": size, "unit": unit, "saver": value,
                         "baseline": None, "ratio": None, "target": target, "met": met})
    return rows


def desk_rows(records):
    rows = []
    for key, label in (("desk_key_to_exit_ms", "key to exit, two monitors"),
                       ("desk_close_ms", "WM_CLOSE to exit, two monitors")):
        value = median([r.get(key) for r in records])
        rows.append({"figure": label, "key": key, "size": "1024x768+800x600", "unit": "ms", "saver": value,
                     "baseline": None, "ratio": None, "target": "<= 100",
                     "met": value is not None and value <= 100})
    return rows


def measure_startup(stage, program):
    """Start-up alone: the launch to the map and to the first drawn frame."""
    process, started, mapped, ended, exit_thread = stage.start_watched(program)
    if mapped is None:
        raise RuntimeError(f"{program.name}: no full-screen window appeared")
    record = {"program": program.name, "load_average": os.getloadavg()[0],
              "startup_ms": (mapped - started) * 1000.0,
              "first_drawn_ms": (stage.drawn - started) * 1000.0 if stage.drawn else None}
    sleep_until(mapped + 1.0)
    stage.watch("key")
    exit_thread.join(10)
    return record


def run_pair_member(prefix, program, size, options, cpu=None):
    stage = Stage(prefix, *size, options.xwatch, options.refresh, cpu)
    try:
        if options.startup_only:
            return measure_startup(stage, program)
        record = measure_run(stage, program, options)
        record["close_ms"] = measure_close(stage, program)
    finally:
        stage.close()
    return record


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def pick(records, key):
    """Each record's value at a dotted key ("cpu_all_cars.total"), in order."""
    out = []
    for record in records:
        value = record
        for part in key.split("."):
            value = value.get(part) if isinstance(value, dict) else None
        out.append(value)
    return out


def summarise(records):
    """Medians over the runs of one program at one size (growth_rows reads them)."""
    return {"cpu_all_cars.total": median(pick(records, "cpu_all_cars.total"))}


# key, label, unit, target (figure kind, limit) or None. A key ending in
# ".max" or ".worst" is the most of the runs; in ".total" of counts, their sum.
ROWS = [
    ("cpu_all_cars.total", "CPU, all 22 cars on screen (program + wineserver + Xvfb)", "cores", ("ratio", 1.00)),
    ("cpu_all_cars.total.max", "  the same, worst run", "cores", None),
    ("cpu_all_cars.program", "  of it the program", "cores", None),
    ("cpu_all_cars.wineserver", "  of it wineserver", "cores", None),
    ("cpu_all_cars.xvfb", "  of it Xvfb", "cores", None),
    ("cpu_lights.total", "CPU, start lights", "cores", None),
    ("cpu_lights.program", "  of it the program", "cores", None),
    ("cpu_lights.wineserver", "  of it wineserver", "cores", None),
    ("cpu_lights.xvfb", "  of it Xvfb", "cores", None),
    ("cpu_late.total", "CPU, later in the race ({late:g} s after the start)", "cores", None),
    ("cpu_late.program", "  of it the program", "cores", None),
    ("cpu_late.wineserver", "  of it wineserver", "cores", None),
    ("cpu_late.xvfb", "  of it Xvfb", "cores", None),
    ("peak_rss_kib", "peak resident memory", "KiB", ("ratio", 1.10)),
    ("startup_ms", "start-up to the full-screen window", "ms", ("ratio", 1.10)),
    ("first_drawn_ms", "start-up to the first drawn frame", "ms", ("ratio", 1.05)),
    ("key_to_exit_ms", "key to exit", "ms", ("at most", 1000.0 / REFRESH_HZ + 30.0)),
    ("close_ms", "WM_CLOSE to exit", "ms", ("at most", 1000.0 / REFRESH_HZ + 30.0)),
    ("frames.fps", "frames per second (clock changes on screen)", "1/s", None),
    ("frames.gap_p50_ms", "frame gap p50", "ms", None),
    ("frames.gap_p95_ms", "frame gap p95", "ms", ("gap p95", None)),
    ("frames.gap_max_ms", "frame gap max", "ms", ("gap max", None)),
    ("frames.gap_max_ms.worst", "  the same, worst run", "ms", None),
    ("frames.gap_min_ms", "frame gap min", "ms", None),
    ("frames.short_gaps.total", "gaps under half a refresh (all runs)", "count", None),
    ("frames.doubled.total", "  of them two frames within one refresh", "count", ("at most", 0)),
    ("frames.extra_frames.total", "frames beyond one per refresh (all runs)", "count", ("at most", 0)),
    ("load_average", "the machine's load average as the runs began", "", None),
]


def row_values(records, key):
    if key.endswith(".max") or key.endswith(".worst"):
        values = [v for v in pick(records, key.rsplit(".", 1)[0]) if v is not None]
        return max(values, default=None)
    if key.endswith(".total") and key.startswith("frames."):
        return sum(v for v in pick(records, key.rsplit(".", 1)[0]) if v is not None)
    return pick(records, key)


STARTUP_KEYS = ("startup_ms", "first_drawn_ms", "load_average")


def rows_for(size, saver_runs, baseline_runs, late, refresh_hz=REFRESH_HZ, keys=None):
    rows = []
    for key, label, unit, target in ROWS:
        if keys is not None and key not in keys:
            continue
        label = label.format(late=late)
        saver, baseline = row_values(saver_runs, key), row_values(baseline_runs, key)
        if isinstance(saver, list):
            row = spread_row(label, size, unit, ["saver", "baseline"], {"saver": saver, "baseline": baseline},
                             ratio=True, key=key)
        else:
            ratio = saver / baseline if saver is not None and baseline not in (None, 0) else None
            row = {"figure": label, "key": key, "size": size, "unit": unit, "saver": saver,
                   "baseline": baseline, "ratio": ratio}
        if target:
            kind, limit = target
            if kind in ("gap p95", "gap max"):
                kind, limit = "at most", gap_limits(refresh_hz)[kind]
            row["target"] = f"ratio <= {limit:.2f}" if kind == "ratio" else f"<= {limit:.3g}"
            value = row["ratio"] if kind == "ratio" else row["saver"]
            row["met"] = value is not None and value <= limit
        rows.append(row)
    return rows


def growth_rows(summaries):
    """How the CPU with all cars in view grows from the smallest screen
    measured to the largest: the cars are the same, so it should not."""
    if len(summaries) < 2:
        return []
    area = lambda size: int(size.split("x")[0]) * int(size.split("x")[1])  # noqa: E731
    small, large = min(summaries, key=area), max(summaries, key=area)

    def growth(name):
        low = summaries[small][name].get("cpu_all_cars.total")
        high = summaries[large][name].get("cpu_all_cars.total")
        return high / low if low and high is not None else None

    saver, baseline = growth("saver"), growth("baseline")
    return [{"figure": f"CPU, all 22 cars on screen, {large} over {small}", "key": "cpu_all_cars.total.growth",
             "size": f"{large}/{small}", "unit": "x", "saver": saver, "baseline": baseline,
             "ratio": saver / baseline if saver is not None and baseline else None,
             "target": "<= 1.2", "met": saver is not None and saver <= 1.2}]


def main():
    # Stopped from outside, the stages still end their Xvfb and wineserver.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--saver", required=True)
    parser.add_argument("--win32-bench", required=True, help="folder of korvix_baseline.exe and korvix_wine_helper.exe")
    parser.add_argument("--xwatch", required=True)
    parser.add_argument("--probe", required=True, help="the end-to-end tests' probe.exe, which floods")
    parser.add_argument("--pairs", type=int, default=3)
    parser.add_argument("--sizes", default="3840x2160,1920x1080,1024x768")
    parser.add_argument("--late", type=float, default=30.0, help="seconds after the start of the late CPU sample")
    parser.add_argument("--frame-seconds", type=float, default=10.0)
    parser.add_argument("--work", default=str(REPO / "build" / "bench"))
    parser.add_argument("--json", required=True, help="where the section's JSON goes")
    parser.add_argument("--pin", action="store_true", help="each run on one CPU, a different one each pair")
    parser.add_argument("--refresh", type=float, help="an Xorg dummy display at this refresh rate, not Xvfb")
    parser.add_argument("--startup-only", action="store_true",
                        help="only the start-up figures: no samples, floods or second desk")
    options = parser.parse_args()
    options.xwatch = Path(options.xwatch).resolve()

    work = Path(options.work)
    work.mkdir(parents=True, exist_ok=True)
    root = Path(tempfile.mkdtemp(prefix="wine-", dir=work))
    helpers = Path(options.win32_bench)
    try:
        print("bench: preparing a Wine prefix", file=sys.stderr, flush=True)
        files = {"korvix.scr": options.saver}
        for helper in ("korvix_baseline.exe", "korvix_wine_helper.exe"):
            files[helper] = helpers / helper
        files["probe.exe"] = Path(options.probe)
        prefix = Prefix(root, files, root)
        runs = []
        rows = []
        summaries = {}
        for size_text in options.sizes.split(","):
            size = tuple(int(v) for v in size_text.split("x"))
            by_program = {"saver": [], "baseline": []}
            cpus = sorted(os.sched_getaffinity(0))[-4:]
            for pair in range(options.pairs):
                cpu = cpus[pair % len(cpus)] if options.pin else None
                for name in pair_order(pair, "saver", "baseline"):
                    print(f"bench: {size_text} pair {pair + 1}/{options.pairs}: {name}", file=sys.stderr,
                          flush=True)
                    record = run_pair_member(prefix, PROGRAMS[name], size, options, cpu)
                    record.update({"size": size_text, "pair": pair + 1})
                    by_program[name].append(record)
                    runs.append(record)
            summaries[size_text] = {name: summarise(records) for name, records in by_program.items()}
            refresh_hz = by_program["saver"][0].get("refresh_hz", REFRESH_HZ)
            rows += rows_for(size_text, by_program["saver"], by_program["baseline"], options.late, refresh_hz,
                             STARTUP_KEYS if options.startup_only else None)
            if options.startup_only:
                continue
            print(f"bench: {size_text}: the saver under floods of messages", file=sys.stderr, flush=True)
            rows += flood_rows(size_text, run_floods(prefix, size, options))
        desk = []
        for pair in range(0 if options.startup_only else options.pairs):
            print(f"bench: two monitors {pair + 1}/{options.pairs}", file=sys.stderr, flush=True)
            desk.append(measure_desk(prefix, options))
        rows += desk_rows(desk) if desk else []
        rows += [] if options.startup_only else growth_rows(summaries)
        scr = Path(options.saver).stat().st_size
        rows.append({"figure": ".scr size", "key": "scr_bytes", "size": "", "unit": "bytes", "saver": scr,
                     "baseline": (helpers / "korvix_baseline.exe").stat().st_size,
                     "ratio": scr / (helpers / "korvix_baseline.exe").stat().st_size,
                     "target": "< 409600", "met": scr < 400 * 1024})
        display = f"Xorg's dummy driver at {options.refresh:g} Hz" if options.refresh else "Xvfb"
        how = "each run pinned to one CPU" if options.pin else "unpinned"
        section = {"section": f"Wine 8 and {display}: korvix.scr against the bare baseline, {how}",
                   "columns": ["saver", "baseline"], "rows": rows, "runs": runs,
                   "pairs": options.pairs, "late_seconds": options.late, "pinned": options.pin,
                   "refresh": options.refresh}
        Path(options.json).write_text(json.dumps(section, indent=1))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
