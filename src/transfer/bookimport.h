#pragma once

#include "transfer/importlimits.h"
#include "transfer/importreport.h"

#include <QString>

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

} // namespace songtao
