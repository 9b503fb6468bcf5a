#pragma once

#include "transfer/tableexport.h"

#include <QDate>
#include <QString>

namespace songtao {

class Database;
class Dialogs;
class StatusView;

// Where a page's save dialog starts: the folder last used for the kind of
// file (else the fallback) and a name with the day in it. Without a day, as
// on the command line, the choice starts nowhere in particular and nothing
// is remembered.
struct SaveStart
{
    QDate day;
    QString fallbackFolder;
};

// The whole catalogue, or every reader with their loan strings, to a
// workbook chosen in save mode; the outcome is shown in a box. Nothing when
// the choice was cancelled.
std::optional<ExportResult> exportBooks(Database &database, Dialogs &dialogs, StatusView &status,
                                        const SaveStart &start = {});
std::optional<ExportResult> exportReaders(Database &database, Dialogs &dialogs, StatusView &status,
                                          const SaveStart &start = {});

// The lendings of one year to a workbook chosen in save mode; every step is
// reported on the status line.
std::optional<ExportResult> exportReport(Database &database, Dialogs &dialogs,
                                         const QString &yearText, StatusView &status,
                                         const SaveStart &start = {});

} // namespace songtao
