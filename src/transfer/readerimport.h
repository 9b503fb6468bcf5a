#pragma once

#include "transfer/importlimits.h"
#include "transfer/importreport.h"

#include <QString>

namespace songtao {

class Database;
class Dialogs;

// Adds the readers of Sheet1 whose card number the table does not hold yet
// (nor an earlier row of the same sheet), empty loan strings as "0", in one
// transaction; shows how many were added. The caller refills the list
// whatever happened. The report lists the rows left out and why, rows
// without a card number among them. An import
// that would grow the file past kLargeImportBytes asks first, or is refused
// (`large`).
ImportReport importReaders(Database &database, Dialogs &dialogs, const QString &path,
                           LargeImport large = LargeImport::Ask);

} // namespace songtao
