#pragma once

#include <QList>
#include <QString>

namespace songtao {

// What a rescue carried over, table by table.
struct RescuedTable
{
    QString name;
    qint64 rows = 0;
    bool whole = false; // every row of it was read
};

struct RescueReport
{
    bool made = false; // a new, sound file exists at the target
    bool byVacuum = false; // SQLite rebuilt the whole file (nothing was lost)
    // The four tables of the library first, then any other table of the
    // file that gave rows.
    QList<RescuedTable> tables;
    qint64 unplacedRows = 0; // rows put in kUnplacedRowsTable
};

// Where rows go that were read from pages whose table cannot be told (two
// tables with as many columns, their tree lost): kept for the librarian to
// look at rather than dropped or put in the wrong table.
inline const QString kUnplacedRowsTable = QStringLiteral("抢救出的未归属数据");

// Builds a new library file at `target` (a name that must not exist yet)
// from what the damaged file at `damaged` still lets read; the damaged file
// is only read. First SQLite's own rebuild (VACUUM INTO), which succeeds
// when every page still reads and all four tables are there. Otherwise the
// file is read page by page (PageRecovery), as the sqlite3 shell's .recover
// does: Debian's SQLite is built without the sqlite_dbpage table that
// .recover and the recovery extension read pages through, so both fail
// there on every file. Every table of the file is made as it declared it
// (the four of the library as a new library declares them when that cannot
// be read) and given every row its pages still hold, bytes unchanged. The
// new file is checked before it gets its name.
RescueReport rescueLibrary(const QString &damaged, const QString &target);

} // namespace songtao
