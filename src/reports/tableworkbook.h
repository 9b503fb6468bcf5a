#pragma once

#include "transfer/tableexport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace songtao {

struct PageContext;

// Writes one table (headings, then the rows) to a new one-sheet workbook at
// `path`, replacing the file whole or leaving it untouched: .xlsx when the
// name ends so, .xls otherwise. Exported, TooManyRowsForXls (nothing
// written; the table needs an .xlsx file) or WriteFailed.
ExportResult writeTableWorkbook(const QString &path, const QString &sheetName,
                                const QStringList &headings, const QList<QStringList> &rows);

// A report page's export: asks where to save (a dated name after `stem`, in
// the library's folder), lets `write` write there and says how it went,
// `exportedText` when it did.
void exportTableWorkbook(PageContext &context, const QString &stem, const QString &exportedText,
                         const std::function<ExportResult(const QString &path)> &write);

} // namespace songtao
