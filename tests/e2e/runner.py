"""What the end-to-end runners share: finding the tests, spreading their
groups over parallel lanes, running one test in its session, and the
closing line "<prefix>: N passed, N failed, N skipped".  run.py (korvix.scr
under Wine) and native/run_native.py (the native program) differ only in
their workers."""

from __future__ import annotations

import importlib
import threading
import time
import traceback

import harness

_print_lock = threading.Lock()


def say(line):
    with _print_lock:
        print(line, flush=True)


def load_tests(folder, pattern):
    """The tests of the test_*.py modules in `folder`; with `pattern`, those
    whose name contains one of its comma-separated parts."""
    for path in sorted(folder.glob("test_*.py")):
        importlib.import_module(path.stem)
    tests = harness.TESTS
    if pattern:
        tests = [t for t in tests if any(p in t.__name__ for p in pattern.split(","))]
    return tests


def fail_all(tests, why, prefix):
    for test in tests:
        say(f"FAIL {test.__name__}: {why}")
    say(f"{prefix}: 0 passed, {len(tests)} failed, 0 skipped")
    return 1


def run_test(test, session, verbose, prepare=None):
    """Runs `prepare()`, then `test` in `session`, and ends the session:
    (reports, seconds), a report being (status, name, reason) for the test
    or each of its parts."""
    started = time.monotonic()
    status, reason = "PASS", ""
    try:
        if prepare:
            prepare()
        test(session)
    except harness.Skip as skip:
        status, reason = "SKIP", str(skip)
    except harness.TestFailure as failure:
        status, reason = "FAIL", str(failure)
    except Exception as error:
        status, reason = "FAIL", f"{type(error).__name__}: {error}"
        if verbose:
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
    for note in getattr(session, "notes", []):
        say(f"NOTE {test.__name__}: {note}")
    reports = list(session.parts)
    if not reports or status != "PASS":
        reports.append((status, test.__name__, reason))
    return reports, time.monotonic() - started


def record(results, reports, took, lane, verbose):
    for status, name, reason in reports:
        results.append((status, name, reason, took))
        line = f"{status} {name}" + (f": {reason}" if reason else "")
        if verbose:
            line += f"  [{took:.1f} s, lane {lane}]"
        say(line)


def run_lanes(tests, jobs, run_lane, prefix, verbose):
    """Spreads the test groups over at most `jobs` lanes, runs
    `run_lane(index, tests, results)` on each in a thread, and prints the
    closing line. Returns the exit status."""
    groups = {}
    for test in tests:
        groups.setdefault(test.e2e_group, []).append(test)
    lanes = [[] for _ in range(max(1, min(jobs, len(groups))))]
    # Longest groups first, each to the lane with the least work so far.
    weight = lambda group: sum(getattr(t, "e2e_cost", 10) for t in group)  # noqa: E731
    for group in sorted(groups.values(), key=weight, reverse=True):
        min(lanes, key=weight).extend(group)

    started = time.monotonic()
    results = []
    threads = [threading.Thread(target=run_lane, args=(i, lane, results)) for i, lane in enumerate(lanes) if lane]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    passed = sum(1 for r in results if r[0] == "PASS")
    failed = sum(1 for r in results if r[0] == "FAIL")
    skipped = sum(1 for r in results if r[0] == "SKIP")
    if verbose:
        say(f"{prefix} took {time.monotonic() - started:.0f} s")
    say(f"{prefix}: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0
