#pragma once

#include "transfer/tableexport.h"

#include <QString>

namespace songtao {

struct StocktakeReport;

// The report's headings, as the command line and the workbook write them.
QStringList stocktakeReportHeadings();

// Writes the report to a workbook of one sheet (盘点报告): its headings, one
// row per line, then the counts. An .xlsx file for a name ending so, an
// Excel 97-2003 one otherwise; written whole or not at all. Exported,
// TooManyRowsForXls (nothing written) or WriteFailed.
ExportResult exportStocktakeReport(const StocktakeReport &report, const QString &path);

} // namespace songtao
