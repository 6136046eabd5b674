#!/usr/bin/env python3
"""Runs the end-to-end tests of korvix.scr under Wine.

Prints one line per test (PASS name / FAIL name: reason / SKIP name: reason)
and a closing line "e2e: N passed, N failed, N skipped".  Exit status 0 only
when nothing failed.  Test groups (one per test module by default) are spread
over parallel workers, each with its own Xvfb display and Wine prefix.
"""

from __future__ import annotations

import argparse
import importlib
import os
import shutil
import sys
import threading
import time
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness  # noqa: E402

_print_lock = threading.Lock()


def say(line):
    with _print_lock:
        print(line, flush=True)


def load_tests(pattern):
    for path in sorted(HERE.glob("test_*.py")):
        importlib.import_module(path.stem)
    tests = harness.TESTS
    if pattern:
        tests = [t for t in tests if any(p in t.__name__ for p in pattern.split(","))]
    return tests


def run_lane(index, tests, options, results):
    worker = harness.Worker(f"w{index}", options.saver, options.helpers, options.artifacts, options.packages)
    try:
        worker.setup()
    except Exception as error:  # a lane that cannot start fails all its tests
        for test in tests:
            results.append(("FAIL", test.__name__, f"Wine/Xvfb setup failed: {error}", 0.0))
            say(f"FAIL {test.__name__}: Wine/Xvfb setup failed: {error}")
        worker.teardown()
        return
    try:
        # Tests of one screen size together, so the display restarts rarely.
        for test in sorted(tests, key=lambda t: (t.e2e_monitors, t.e2e_screen)):
            worker.use_screen(*test.e2e_screen, test.e2e_monitors)
            session = harness.Session(worker, test.__name__)
            started = time.monotonic()
            status, reason = "PASS", ""
            try:
                if test.e2e_fresh_prefix and worker.prefix_used:
                    worker.renew_prefix()
                worker.prefix_used = True
                test(session)
            except harness.Skip as skip:
                status, reason = "SKIP", str(skip)
            except harness.TestFailure as failure:
                status, reason = "FAIL", str(failure)
            except Exception as error:
                status = "FAIL"
                reason = f"{type(error).__name__}: {error}"
                if options.verbose:
                    reason += "\n" + traceback.format_exc()
            if status == "FAIL" or any(part[0] == "FAIL" for part in session.parts):
                try:
                    where = session.save_artifacts()
                    if status == "FAIL":
                        reason += f" (screenshots in {where})"
                except Exception:
                    pass
            try:
                session.cleanup()
            except Exception as error:
                if status != "FAIL":
                    status, reason = "FAIL", f"cleanup failed: {error}"
            took = time.monotonic() - started
            for note in session.notes:
                say(f"NOTE {test.__name__}: {note}")
            reports = [(p_status, p_name, p_reason) for p_status, p_name, p_reason in session.parts]
            if not reports or status != "PASS":
                reports.append((status, test.__name__, reason))
            for r_status, r_name, r_reason in reports:
                results.append((r_status, r_name, r_reason, took))
                line = f"{r_status} {r_name}" + (f": {r_reason}" if r_reason else "")
                if options.verbose:
                    line += f"  [{took:.1f} s, lane {index}]"
                say(line)
    finally:
        worker.teardown()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--saver", default=str(harness.DEFAULT_SAVER), help="korvix.scr to test")
    parser.add_argument("--helpers", default=str(harness.DEFAULT_HELPERS), help="folder of probe.exe etc.")
    parser.add_argument("--packages", default=str(harness.DEFAULT_PACKAGES),
                        help="folder of the release packages (cpack's output)")
    parser.add_argument("--artifacts", default=str(harness.REPO / "build" / "e2e-artifacts"),
                        help="where screenshots of failed tests go")
    parser.add_argument("-k", dest="pattern", default="", help="run tests whose name contains one of these (a,b)")
    parser.add_argument("-j", "--jobs", type=int, default=min(5, max(1, (os.cpu_count() or 2) - 1)))
    parser.add_argument("-v", "--verbose", action="store_true")
    options = parser.parse_args()

    tests = load_tests(options.pattern)
    missing = [p for p in [Path(options.saver)] + [Path(options.helpers) / h for h in harness.HELPERS]
               if not p.exists()]
    tools = ["wine", "wineserver", "wineboot", "Xvfb", "xdotool", "import"]
    if any(t.e2e_monitors for t in tests):
        tools.append("Xephyr")
    for tool in tools:
        if not shutil.which(tool):
            missing.append(Path(tool))
    if missing:
        for test in tests:
            say(f"FAIL {test.__name__}: missing {', '.join(str(m) for m in missing)}")
        say(f"e2e: 0 passed, {len(tests)} failed, 0 skipped")
        return 1

    groups = {}
    for test in tests:
        groups.setdefault(test.e2e_group, []).append(test)
    lanes = [[] for _ in range(max(1, min(options.jobs, len(groups))))]
    # Longest groups first, each to the lane with the least work so far.
    weight = lambda group: sum(getattr(t, "e2e_cost", 10) for t in group)  # noqa: E731
    for group in sorted(groups.values(), key=weight, reverse=True):
        min(lanes, key=lambda lane: sum(getattr(t, "e2e_cost", 10) for t in lane)).extend(group)

    started = time.monotonic()
    results = []
    threads = [threading.Thread(target=run_lane, args=(i, lane, options, results)) for i, lane in enumerate(lanes)
               if lane]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    passed = sum(1 for r in results if r[0] == "PASS")
    failed = sum(1 for r in results if r[0] == "FAIL")
    skipped = sum(1 for r in results if r[0] == "SKIP")
    if options.verbose:
        say(f"e2e took {time.monotonic() - started:.0f} s")
    say(f"e2e: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
