#!/usr/bin/env bash
# Makes the .xlsx fixtures of the workbook tests with a writer nobody here
# wrote: python3-openpyxl (Debian's, through /usr/bin/python3). openpyxl
# writes text as inline strings and formulas without values, so the cached
# values a spreadsheet program would store are put into the sheet's XML
# afterwards. Shared strings come from LibreOffice's renamed_xlsx.xls
# (make_workbooks.sh). Run from anywhere; the results are committed.
set -euo pipefail
cd "$(dirname "$0")"

/usr/bin/python3 - <<'PY'
import datetime, re, shutil, zipfile
import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

def set_cached_values(path, sheet_part, values):
    """values: cell reference -> (type attribute or None, cached value)."""
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    xml = parts[sheet_part].decode('utf-8')
    for ref, (kind, value) in values.items():
        pattern = r'<c r="%s"([^>]*)><f>(.*?)</f><v\s*/?>(</v>)?</c>' % ref
        attributes = ' t="%s"' % kind if kind else ''
        replacement = r'<c r="%s"\1%s><f>\2</f><v>%s</v></c>' % (ref, attributes, value)
        xml, count = re.subn(pattern, replacement, xml)
        assert count == 1, ref
    parts[sheet_part] = xml.encode('utf-8')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)

# openpyxl_books.xlsx: sheet "Other" first, then "Sheet1" with the same
# cells as xlwt_books.xls, and beside them booleans, formulas with cached
# number, string and error values, and a date in built-in format 14.
wb = openpyxl.Workbook()
wb.active.title = 'Other'
wb.active['A1'] = '不是这张表'
ws = wb.create_sheet('Sheet1')
heads = ['图书编号', '书名', '页数', '单价', '条形码', '入库时间', '借出时间', '备注',
         '在架', '合计', '说明', '错误', '登记日']
ws.append(heads)
ws.append(['A00001', '红楼梦', 169, 15.0, 9787020002207, datetime.date(2016, 3, 21),
           datetime.datetime(2016, 3, 21, 15, 40, 6), "'", True, '=C2*2', '=B2&"的书"',
           '=1/0', datetime.datetime(2016, 3, 22)])
ws.append(['A00002', '', 9.5, None, None, None, datetime.datetime(2016, 3, 21, 15, 0, 0),
           None, False])
ws.append([None, '没有编号的书'])
ws.append([12345, '数字编号', None, -0.25])
ws['D2'].number_format = '0.00'
ws['F2'].number_format = 'yyyy-mm-dd'
for ref in ('G2', 'G3'):
    ws[ref].number_format = 'yyyy"年"m"月"d"日" hh:mm:ss'
ws['M2'].number_format = 'mm-dd-yy'  # built-in 14
wb.save('openpyxl_books.xlsx')
set_cached_values('openpyxl_books.xlsx', 'xl/worksheets/sheet2.xml', {
    'J2': (None, '338'), 'K2': ('str', '红楼梦的书'), 'L2': ('e', '#DIV/0!')})

# openpyxl_1904.xlsx: dates counted from 1904, as Excel for the Mac kept them.
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = 'Sheet1'
ws.append(['图书编号', '入库时间'])
ws.append(['A00001', datetime.datetime(2016, 3, 21, 8, 5, 0)])
ws['B2'].number_format = 'yyyy/m/d h:mm'
wb.save('openpyxl_1904.xlsx')
PY

# An .xls workbook named .xlsx: the content decides, not the name.
cp xlwt_books.xls xls_renamed.xlsx
