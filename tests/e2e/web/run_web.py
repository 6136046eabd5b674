#!/usr/bin/env python3
"""Kept for the commands that name it: runs tests/e2e/run.py --backend web."""

import os
import sys
from pathlib import Path

RUN = Path(__file__).resolve().parents[1] / "run.py"
os.execv(sys.executable, [sys.executable, str(RUN), "--backend", "web", *sys.argv[1:]])
