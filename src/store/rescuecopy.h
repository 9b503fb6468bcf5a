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
    QList<RescuedTable> tables;
};

// Builds a new library file at `target` (a name that must not exist yet)
// from what the damaged file at `damaged` still lets read; the damaged file
// is only read. First SQLite's own rebuild (VACUUM INTO), which succeeds
// when every page still reads and all four tables are there; otherwise each table is copied row by
// row, from its start up to the first damaged page and from its end back to it, into tables made as
// the damaged file declared them (or as a new library declares them when that cannot be read). The
// new file is checked before it gets its name.
RescueReport rescueLibrary(const QString &damaged, const QString &target);

} // namespace songtao
