#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

// Writes one table (headings, then the rows) to a new one-sheet workbook at
// `path`, replacing the file whole or leaving it untouched: .xlsx when the
// name ends so, .xls otherwise. False when the table does not fit the
// format or the file cannot be written.
bool writeTableWorkbook(const QString &path, const QString &sheetName, const QStringList &headings,
                        const QList<QStringList> &rows);

} // namespace songtao
