"""Prints a workbook as python3-openpyxl reads it, as JSON: the sheet names,
every cell of every sheet (openpyxl's data type and value), whether each cell
of row 1 is bold, and the width of each column that has one."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
json.dump({
    "sheets": book.sheetnames,
    "cells": [[[[cell.data_type, cell.value] for cell in row] for row in sheet.iter_rows()]
              for sheet in book.worksheets],
    "bold": [[bool(cell.font.b) for cell in next(sheet.iter_rows(), [])]
             for sheet in book.worksheets],
    "widths": [{key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
               for sheet in book.worksheets],
}, sys.stdout, ensure_ascii=True, default=str)
