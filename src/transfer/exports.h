#pragma once

#include "transfer/tableexport.h"

#include <QString>

namespace songtao {

class Database;
class Dialogs;
class StatusView;

// The whole catalogue, or every reader with their loan strings, to a
// workbook chosen in save mode; the outcome is shown in a box. Nothing when
// the choice was cancelled.
std::optional<ExportResult> exportBooks(Database &database, Dialogs &dialogs, StatusView &status);
std::optional<ExportResult> exportReaders(Database &database, Dialogs &dialogs, StatusView &status);

// The lendings of one year to a workbook chosen in save mode; every step is
// reported on the status line.
std::optional<ExportResult> exportReport(Database &database, Dialogs &dialogs,
                                         const QString &yearText, StatusView &status);

} // namespace songtao
