"""Prints a workbook's worksheets, cells and the fonts of the first two cells as JSON."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
result = {"sheets": book.sheetnames, "cells": {}, "fonts": {}}
for sheet in book.worksheets:
    rows = []
    if sheet.max_row > 1 or sheet.max_column > 1 or sheet["A1"].value is not None:
        for row in sheet.iter_rows(values_only=True):
            values = list(row)
            while values and values[-1] is None:
                values.pop()
            rows.append(values)
    result["cells"][sheet.title] = rows
    result["fonts"][sheet.title] = {
        ref: {"name": sheet[ref].font.name, "size": float(sheet[ref].font.sz or 0),
              "bold": bool(sheet[ref].font.b), "italic": bool(sheet[ref].font.i)}
        for ref in ("A1", "A2")
    }
json.dump(result, sys.stdout)
