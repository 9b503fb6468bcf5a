#pragma once

#include "transfer/templates.h"

#include <QString>

#include <optional>

namespace songtao {

class Database;
class StatusView;
class TableRows;

enum class ExportResult {
    NotConnected, // the template could not be written or the link not connected
    QueryFailed,
    NoRows,
    InsertFailed, // rows before the failed one are in the file
    WriteFailed, // the file could not be written at the end
    TooManyRowsForXls, // nothing written: an .xls sheet holds 65,536 rows at the most
    Exported,
};

// Writes a table query's rows to a fresh workbook: the template first,
// replacing whatever the file held, then one sheet row per result row under
// the template's headings (the rows' columns come in the headings' order),
// the progress as "i/N" after each. With `stopWhenEmpty` an empty result
// stops before anything but the template is written. `rows` is nothing when
// the query could not be prepared.
ExportResult exportRows(Database &database, std::optional<TableRows> rows,
                        WorkbookTemplate workbookTemplate, bool stopWhenEmpty, const QString &path,
                        StatusView &view);

} // namespace songtao
