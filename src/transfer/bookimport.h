#pragma once

#include "transfer/importlimits.h"
#include "transfer/importreport.h"

#include <QString>

namespace songtao {

class Clock;
class Dialogs;
class Session;
class StatusView;

// The confirmation, the backup and the import of every row of Sheet1 whose
// 图书编号 is not empty, in one transaction. Progress goes to `status`.
// The report lists the rows that could not be stored. An import that would
// grow the file past kLargeImportBytes asks first, or is refused (`large`).
ImportReport importBooks(Session &session, Dialogs &dialogs, const Clock &clock,
                         const QString &path, StatusView &status,
                         LargeImport large = LargeImport::Ask);

} // namespace songtao
