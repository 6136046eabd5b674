#!/usr/bin/env python3
"""Runs the end-to-end tests of korvix.html in headless Chromium, each lane
with a browser of its own and each test in a page of its own.  The runner
(runner.py) prints a line per test and closes with
"e2e-web: N passed, N failed, N skipped".
"""

from __future__ import annotations

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness_web  # noqa: E402
import runner  # noqa: E402


class WebBackend(runner.Backend):
    prefix = "e2e-web"
    description = __doc__
    setup_name = "Chromium setup"
    default_jobs = 2
    tools = (harness_web.BROWSER, "convert")

    def add_options(self, parser):
        parser.add_argument("--page", default=str(harness_web.DEFAULT_PAGE), help="the korvix.html to test")

    def needed_files(self, options, tests):
        return [Path(options.page)]

    def worker(self, name, options):
        return harness_web.WebWorker(name, options.page, options.artifacts)

    def session(self, worker, test_name):
        return harness_web.WebSession(worker, test_name)


if __name__ == "__main__":
    sys.exit(runner.main(WebBackend(), HERE))
