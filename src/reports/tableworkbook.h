#pragma once

#include "transfer/tableexport.h"
#include "workbook/tablesheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace songtao {

struct PageContext;

// Writes the tables to a new workbook at `path`, one sheet each, numbers
// and days in cells of their kind, replacing the file whole or leaving it
// untouched: .xlsx when the name ends so, .xls otherwise. Exported,
// TooManyRowsForXls (nothing written; a table needs an .xlsx file) or
// WriteFailed.
ExportResult writeTableWorkbook(const QString &path, const QList<TableSheet> &sheets);

// A report page's export: asks where to save (a dated name after `stem`, in
// the library's folder), lets `write` write there and says how it went,
// `exportedText` when it did.
void exportTableWorkbook(PageContext &context, const QString &stem, const QString &exportedText,
                         const std::function<ExportResult(const QString &path)> &write);

} // namespace songtao
