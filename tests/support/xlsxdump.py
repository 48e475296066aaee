#!/usr/bin/env python3
"""Prints an XLSX file as openpyxl reads it, as JSON: per sheet its name, the
frozen cell, column widths and every row's cells with their type, value and
whether they are bold. A date cell's value is its ISO date."""
import datetime
import json
import sys

import openpyxl


def cell(c):
    v = c.value
    if isinstance(v, datetime.datetime):
        kind, v = "date", v.date().isoformat()
    elif isinstance(v, datetime.date):
        kind, v = "date", v.isoformat()
    elif isinstance(v, bool):
        kind = "bool"
    elif isinstance(v, (int, float)):
        kind = "number"
    elif v is None:
        kind = "empty"
    else:
        kind = "formula" if c.data_type == "f" else "text"
    return {"type": kind, "value": v, "bold": bool(c.font and c.font.b)}


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheets = []
    for ws in book.worksheets:
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
        rows = [[cell(c) for c in row] for row in ws.iter_rows()]
        sheets.append({"name": ws.title, "freeze": ws.freeze_panes, "widths": widths, "rows": rows})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


main()
