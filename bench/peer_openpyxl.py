# Peer of the .xlsx cases: python3-openpyxl reading the same book workbook
# (every cell of the rows whose 图书编号 is not empty, the sheet found by
# name without regard to case), or writing the same rows as text cells in
# its streaming (write-only) mode. Prints the row count and the milliseconds
# spent after the interpreter and openpyxl loaded.
#   peer_openpyxl.py read BOOK.xlsx
#   peer_openpyxl.py write ROWS.tsv OUT.xlsx   (the first line holds the headings)
import sys
import time

import openpyxl
from openpyxl.styles import Font

if sys.argv[1] == "read":
    start = time.perf_counter()
    book = openpyxl.load_workbook(sys.argv[2], read_only=True)
    sheet = next(book[name] for name in book.sheetnames if name.lower() == "sheet1")
    rows = sheet.iter_rows(values_only=True)
    headings = next(rows)
    key = headings.index("图书编号")
    count = 0
    for values in rows:
        if values[key] not in (None, ""):
            count += 1
    print(count, (time.perf_counter() - start) * 1000.0)
else:
    with open(sys.argv[2], encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f]
    start = time.perf_counter()
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Sheet1")
    bold = Font(bold=True)
    heading = []
    for text in lines[0]:
        cell = openpyxl.cell.WriteOnlyCell(sheet, value=text)
        cell.font = bold
        heading.append(cell)
    sheet.append(heading)
    for values in lines[1:]:
        sheet.append([value if value else None for value in values])
    book.save(sys.argv[3])
    print(len(lines) - 1, (time.perf_counter() - start) * 1000.0)
