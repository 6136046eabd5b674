"""What the benchmark's scripts share: each figure is the median of
interleaved pairs of runs (the program, then its bare baseline, the order
turned round at every pair so that a drifting load falls on both alike),
with the least and the most of the runs beside it; a ratio is the median
of the pairs' own ratios. CPU shares come from the kernel's nanosecond run
times of every thread of a process."""

from __future__ import annotations

import os
import statistics
import time
from pathlib import Path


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
