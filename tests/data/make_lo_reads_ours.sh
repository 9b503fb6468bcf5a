#!/usr/bin/env bash
# Makes the fixture of LibreOffice reading our .xlsx: lo_reads_ours.xlsx, a
# report export written by this program (the report template and the first
# sample rows of tests/workbook/samplerows.h, through the link), and
# lo_reads_ours.csv, that file as LibreOffice Calc shows it (converted to
# CSV headless: comma, double quote, UTF-8, every text quoted). The workbook
# tests compare the CSV with the rows written, and the committed workbook
# with what the writer makes today. Needs build/asan/tools/write_workbook_sample
# (scripts/build.sh asan) and libreoffice-calc-nogui, installed by hand:
#   apt-get install --no-install-recommends libreoffice-calc-nogui
# Run from anywhere; the results are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/build/asan/tools/write_workbook_sample" "$work/lo_reads_ours.xlsx" "$work/expected.csv" 12
soffice -env:UserInstallation="file://$work/profile" --headless \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true' \
  --outdir "$work" "$work/lo_reads_ours.xlsx" >/dev/null 2>&1
test -s "$work/lo_reads_ours.csv"
cp "$work/lo_reads_ours.xlsx" "$work/lo_reads_ours.csv" "$here/"
if diff -q "$work/expected.csv" "$work/lo_reads_ours.csv" >/dev/null; then
  echo "LibreOffice $(soffice --version | awk '{print $2}') shows every cell as written"
else
  echo "LibreOffice shows other cells than were written:" >&2
  diff "$work/expected.csv" "$work/lo_reads_ours.csv" | head -20 >&2
fi
