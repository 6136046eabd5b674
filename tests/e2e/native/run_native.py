#!/usr/bin/env python3
"""Kept for the commands that name it: runs tests/e2e/run.py --backend x11."""

import os
import sys
from pathlib import Path

RUN = Path(__file__).resolve().parents[1] / "run.py"
os.execv(sys.executable, [sys.executable, str(RUN), "--backend", "x11", *sys.argv[1:]])
