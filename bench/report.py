#!/usr/bin/env python3
"""Joins the benchmark's sections into one table and one JSON document.

Each section is a JSON file of this form:

    {"section": "title",
     "columns": ["saver", "baseline"],      # the programs compared, 1 or 2
     "rows": [{"figure": "...", "size": "1920x1080", "unit": "ms",
               "saver": 1.0, "baseline": 2.0, "ratio": 0.5,
               "target": "ratio <= 1.00", "met": true}, ...]}

"size", "ratio", "target" and "met" may be left out. Any script that writes
such a file can add its own section (bench/run passes every *.json it was
given, in order). The last JSON line of bench/run-native, {"screen": ...,
"runs": [native program, bare Xlib loop], "sizes": [the same per screen size]},
is read as a section too.
"""

from __future__ import annotations

import argparse
import json
import os
import platform
from pathlib import Path


def number(value, unit):
    if value is None:
        return "-"
    if isinstance(value, bool):
        return "yes" if value else "no"
    if unit in ("bytes", "KiB", "count"):
        return f"{value:,.0f}"
    if unit == "cores":
        return f"{value:.3f}"
    if abs(value) >= 100:
        return f"{value:.0f}"
    return f"{value:.2f}"


def from_run_native(doc):
    """bench/run-native's answer as a section: the native program against its bare Xlib loop, at
    each screen size it measured."""
    rows = []
    for size in doc.get("sizes", [doc]):
        program, bare = size["runs"][0], size["runs"][1]
        for key, label in (("total_cpu_percent", "CPU, program + X server"),
                           ("cpu_percent", "  of it the program"),
                           ("x_server_cpu_percent", "  of it the X server")):
            mine, theirs = program[key] / 100.0, bare[key] / 100.0
            rows.append({"figure": label, "size": size.get("screen", ""), "unit": "cores",
                         program["program"]: mine, bare["program"]: theirs,
                         "ratio": mine / theirs if theirs else None})
    program, bare = doc["runs"][0], doc["runs"][1]
    return {"section": "Native X11 (bench/run-native)", "columns": [program["program"], bare["program"]],
            "rows": rows}


def load_section(path):
    doc = json.loads(Path(path).read_text())
    return doc if "section" in doc else from_run_native(doc)


def render(sections, cores):
    lines = [f"machine: {cores} cores ({platform.machine()}, {platform.system()} {platform.release()})"]
    for section in sections:
        columns = section.get("columns", ["saver"])
        header = ["figure", "size", "unit", *columns]
        if len(columns) == 2:
            header.append(f"{columns[0]} / {columns[1]}")
        header += ["target", "met"]
        table = []
        for row in section["rows"]:
            cells = [row["figure"], row.get("size", ""), row.get("unit", "")]
            cells += [number(row.get(column), row.get("unit")) for column in columns]
            if len(columns) == 2:
                cells.append("-" if row.get("ratio") is None else f"{row['ratio']:.2f}")
            cells.append(row.get("target", ""))
            cells.append("" if "met" not in row else ("yes" if row["met"] else "NO"))
            table.append(cells)
        widths = [max(len(str(cells[i])) for cells in [header, *table]) for i in range(len(header))]
        lines += ["", section["section"], ""]
        lines.append("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
        lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for cells in table:
            lines.append("| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sections", nargs="+", help="section JSON files")
    parser.add_argument("--json", required=True, help="the joined JSON document")
    parser.add_argument("--table", required=True, help="the table, as text")
    options = parser.parse_args()
    sections = [load_section(path) for path in options.sections if Path(path).exists()]
    cores = os.cpu_count()
    text = render(sections, cores)
    Path(options.table).write_text(text + "\n")
    Path(options.json).write_text(json.dumps({"cores": cores, "sections": sections}, indent=1))
    print(text)


if __name__ == "__main__":
    main()
