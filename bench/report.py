#!/usr/bin/env python3
"""Joins the benchmark's sections into one table and one JSON document.

Each section is a JSON file of this form:

    {"section": "title",
     "columns": ["saver", "baseline"],      # the programs compared, 1 or 2
     "rows": [{"figure": "...", "size": "1920x1080", "unit": "ms",
               "saver": 1.0, "baseline": 2.0, "ratio": 0.5,
               "target": "ratio <= 1.00", "met": true}, ...]}

"size", "ratio", "target" and "met" may be left out. A figure that is the
median of several runs carries the least and the most of them beside it,
as "<column>_range": [least, most] (and "ratio_range" for the pairs'
ratios); the table shows them as "median (least-most)". Any script that
writes such a file can add its own section (bench/run passes every *.json
it was given, in order). A file may also hold {"sections": [...]}, several
at once, as the last JSON line of bench/run-native does.
"""

from __future__ import annotations

import argparse
import datetime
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
        return f"{value:.4f}"
    if abs(value) >= 100:
        return f"{value:.0f}"
    return f"{value:.2f}"


def cell(row, column, unit):
    value = number(row.get(column), unit)
    least, most = row.get(f"{column}_range", (None, None))
    if least is None or most is None or least == most:
        return value
    return f"{value} ({number(least, unit)}-{number(most, unit)})"


def ratio_cell(row):
    if row.get("ratio") is None:
        return "-"
    least, most = row.get("ratio_range", (None, None))
    if least is None or most is None or least == most:
        return f"{row['ratio']:.2f}"
    return f"{row['ratio']:.2f} ({least:.2f}-{most:.2f})"


def load_sections(path):
    doc = json.loads(Path(path).read_text())
    return doc["sections"] if "sections" in doc else [doc]


def render_section(section):
    """One section as a Markdown table, its title above it."""
    columns = section.get("columns", ["saver"])
    header = ["figure", "size", "unit", *columns]
    if len(columns) == 2:
        header.append(f"{columns[0]} / {columns[1]}")
    header += ["target", "met"]
    table = []
    for row in section["rows"]:
        cells = [row["figure"], row.get("size", ""), row.get("unit", "")]
        cells += [cell(row, column, row.get("unit")) for column in columns]
        if len(columns) == 2:
            cells.append(ratio_cell(row))
        cells.append(row.get("target", ""))
        cells.append("" if "met" not in row else ("yes" if row["met"] else "NO"))
        table.append(cells)
    widths = [max(len(str(cells[i])) for cells in [header, *table]) for i in range(len(header))]
    lines = [section["section"], ""]
    lines.append("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for cells in table:
        lines.append("| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |")
    return "\n".join(lines)


def machine_line(cores):
    return f"machine: {cores} cores ({platform.machine()}, {platform.system()} {platform.release()})"


def render(sections, cores):
    lines = [machine_line(cores)]
    for section in sections:
        lines += ["", render_section(section)]
    return "\n".join(lines)


def write_into_doc(doc, marker, sections, load_before):
    """Puts the tables between `<!-- marker: begin -->` and `<!-- marker: end -->`
    in `doc`, under a line that says when and where they were measured."""
    begin, end = f"<!-- {marker}: begin -->", f"<!-- {marker}: end -->"
    text = Path(doc).read_text()
    if begin not in text or end not in text:
        raise SystemExit(f"report: {doc} has no {begin} ... {end}")
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    load = f"load average {load_before:.2f} as it began, " if load_before is not None else "load average "
    block = [begin, "",
             f"Written by `{marker}` on {when}; {machine_line(os.cpu_count())[len('machine: '):]}; "
             f"{load}{os.getloadavg()[0]:.2f} as it ended.", ""]
    for section in sections:
        block += [render_section(section), ""]
    block.append(end)
    head, rest = text.split(begin, 1)
    tail = rest.split(end, 1)[1]
    Path(doc).write_text(head + "\n".join(block) + tail)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sections", nargs="+", help="section JSON files")
    parser.add_argument("--json", help="the joined JSON document")
    parser.add_argument("--table", help="the table, as text")
    parser.add_argument("--doc", help="a Markdown file to write the tables into, between the marker's lines")
    parser.add_argument("--marker", default="bench/run", help="the name in the --doc file's marker lines")
    parser.add_argument("--load-before", type=float, help="the machine's load average as the runs began")
    options = parser.parse_args()
    sections = [section for path in options.sections if Path(path).exists() for section in load_sections(path)]
    cores = os.cpu_count()
    text = render(sections, cores)
    if options.table:
        Path(options.table).write_text(text + "\n")
    if options.json:
        Path(options.json).write_text(json.dumps({"cores": cores, "sections": sections}, indent=1))
    if options.doc:
        write_into_doc(options.doc, options.marker, sections, options.load_before)
    else:
        print(text)


if __name__ == "__main__":
    main()
