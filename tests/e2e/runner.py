"""The one end-to-end runner: finds the tests, spreads their groups over
parallel lanes, runs each test in its session, and prints one line per test
(PASS name / FAIL name: reason / SKIP name: reason) and the closing line
"<prefix>: N passed, N failed, N skipped".  Exit status 0 only when nothing
failed.  What differs between korvix.scr under Wine, the native program on
X11 and on Wayland is a backend adapter (run.py, the one front end): its
options, what it needs installed, and the worker and session it makes for
a lane."""

from __future__ import annotations

import argparse
import importlib
import os
import shutil
import threading
import time
import traceback
from pathlib import Path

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


class Backend:
    """What a backend tells the runner. Subclasses set the class attributes
    and make the worker and session of a lane."""

    prefix = "e2e"  # of the closing line, which scripts/test reads
    description = ""
    setup_name = "setup"  # what failed, when a lane cannot start
    default_jobs = 4
    tools = ()  # programs needed on the PATH

    def add_options(self, parser):
        """Adds the backend's own options (what to test, where its helpers are)."""

    def needed_files(self, options, tests):
        return []

    def needed_tools(self, tests):
        return list(self.tools)

    def worker(self, name, options):
        raise NotImplementedError

    def session(self, worker, test_name):
        raise NotImplementedError


def run_lane(backend, index, tests, options, results):
    """Runs `tests` one after another on one worker; tests of one desk
    together, so the display restarts rarely. A lane that cannot start or
    change its display fails the tests it has not run."""
    done = set()
    worker = backend.worker(f"w{index}", options)
    try:
        worker.setup()
        for test in sorted(tests, key=lambda t: (t.e2e_monitors, t.e2e_screen)):
            # Only the desks that keep RandR say so; other workers know no such desk.
            desk = {"randr": True} if getattr(test, "e2e_randr", False) else {}
            worker.use_screen(*test.e2e_screen, test.e2e_monitors, **desk)
            session = backend.session(worker, test.__name__)
            reports, took = run_test(test, session, options.verbose, lambda test=test: worker.prepare_for(test))
            record(results, reports, took, index, options.verbose)
            done.add(test.__name__)
    except Exception as error:
        for test in tests:
            if test.__name__ not in done:
                results.append(("FAIL", test.__name__, f"{backend.setup_name} failed: {error}", 0.0))
                say(f"FAIL {test.__name__}: {backend.setup_name} failed: {error}")
    finally:
        worker.teardown()


def run_lanes(backend, tests, options):
    """Spreads the test groups over at most `options.jobs` lanes, runs each
    in a thread, and prints the closing line. Returns the exit status."""
    groups = {}
    for test in tests:
        groups.setdefault(test.e2e_group, []).append(test)
    lanes = [[] for _ in range(max(1, min(options.jobs, len(groups))))]
    # Longest groups first, each to the lane with the least work so far.
    weight = lambda group: sum(getattr(t, "e2e_cost", 10) for t in group)  # noqa: E731
    for group in sorted(groups.values(), key=weight, reverse=True):
        min(lanes, key=weight).extend(group)

    started = time.monotonic()
    results = []
    threads = [threading.Thread(target=run_lane, args=(backend, i, lane, options, results))
               for i, lane in enumerate(lanes) if lane]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    passed = sum(1 for r in results if r[0] == "PASS")
    failed = sum(1 for r in results if r[0] == "FAIL")
    skipped = sum(1 for r in results if r[0] == "SKIP")
    if options.verbose:
        say(f"{backend.prefix} took {time.monotonic() - started:.0f} s")
    say(f"{backend.prefix}: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


def main(backend, folder, arguments=None, add_front_options=None):
    """The command line of a backend's runner, over the test_*.py of `folder`;
    `add_front_options(parser)` adds the front end's own (the backend's choice)."""
    parser = argparse.ArgumentParser(description=backend.description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    if add_front_options:
        add_front_options(parser)
    backend.add_options(parser)
    parser.add_argument("--artifacts", default=str(harness.REPO / "build" / f"{backend.prefix}-artifacts"),
                        help="where screenshots of failed tests go")
    parser.add_argument("-k", dest="pattern", default="", help="run tests whose name contains one of these (a,b)")
    parser.add_argument("-j", "--jobs", type=int,
                        default=min(backend.default_jobs, max(1, (os.cpu_count() or 2) - 1)))
    parser.add_argument("-v", "--verbose", action="store_true")
    options = parser.parse_args(arguments)

    tests = load_tests(Path(folder), options.pattern)
    missing = [path for path in backend.needed_files(options, tests) if not Path(path).exists()]
    missing += [tool for tool in backend.needed_tools(tests) if not shutil.which(tool)]
    if missing:
        return fail_all(tests, f"missing {', '.join(str(m) for m in missing)}", backend.prefix)
    return run_lanes(backend, tests, options)

