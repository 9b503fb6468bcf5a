#pragma once

#include "transfer/importlimits.h"
#include "transfer/importreport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

class Clock;
class Dialogs;
class Session;
class StatusView;

// The backup and the import of the rows of Sheet1, in one transaction.
// Progress goes to `status`. The report lists every row with content that
// was not stored and why: no 图书编号, a number the catalogue holds (when
// the librarian says to skip those) or an earlier row of the sheet stored,
// a row that cannot be stored. An import that would
// grow the file past kLargeImportBytes asks first, or is refused (`large`).
ImportReport importBooks(Session &session, Dialogs &dialogs, const Clock &clock,
                         const QString &path, StatusView &status,
                         LargeImport large = LargeImport::Ask);

// One book a file brings: its place in the file (a sheet row, a record's
// number), its sixteen values in the column order of 图书数据, and why the
// reader of the file already knows it cannot be stored (empty when it may).
struct IncomingBook
{
    int place = 0;
    QStringList values;
    QString refusal;
};

// What every book import shares once its file is read: the rows that can
// never be stored are listed (no or a "0" 图书编号, a text that cannot be
// stored, an ISBN with a wrong check digit; an ISBN is stored without its
// hyphens and blanks), the size asked about, the backup, then the rest in
// one transaction, numbers the catalogue holds asked about once and an
// earlier row's number left out. `start` is when the reading began, for the
// time the status line reports.
ImportReport storeIncomingBooks(Session &session, Dialogs &dialogs, const Clock &clock,
                                QList<IncomingBook> books, StatusView &status, LargeImport large,
                                const QDateTime &start);

} // namespace songtao
