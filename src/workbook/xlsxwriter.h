#pragma once

#include "workbook/biffwriter.h"
#include "workbook/tablesheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace songtao::xlsx {

// A one-sheet .xlsx workbook of text cells, made by libxlsxwriter with rows
// streamed to disk as they are written: every value stays text (a book
// number "0012345" keeps its zeros), row 1 is bold (it holds the headings),
// and each used column is as wide as its longest text. Cells must be sorted
// by row and column, within the format's limits and at most
// xls::kMaxCellText long; empty texts make no cell. Empty bytes when
// libxlsxwriter refuses (a sheet name Excel does not allow, a scratch file
// that cannot be written).
QByteArray buildTextWorkbook(const QString &sheetName, const std::vector<xls::TextCell> &cells);

// A workbook of one sheet per table, each value in a cell of its kind:
// texts as text, numbers as numbers, days as dates shown YYYY-MM-DD. Row 1
// of each sheet is bold and columns are as wide as their widest value, as
// above; texts longer than a cell holds are cut. Empty bytes for no sheet,
// a sheet past the format's rows or columns, or what libxlsxwriter refuses
// (a sheet name Excel does not allow or gives twice).
QByteArray buildTableWorkbook(const QList<TableSheet> &sheets);

// An empty workbook whose row 1 holds `headings`: what an export into a new
// .xlsx file starts from.
QByteArray buildHeadingWorkbook(const QString &sheetName, const QStringList &headings);

// The width of a column (in the widths of "0") that shows `text` whole:
// characters of East Asian scripts count two, the longest line counts,
// capped so that one long note does not push the rest off the screen.
double columnWidthFor(QStringView text);

} // namespace songtao::xlsx
