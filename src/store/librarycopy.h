#pragma once

#include "common/atomicfile.h"
#include "store/owntables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace songtao {

class Database;

// A row's values as they are stored: their bytes in the store's GB18030,
// never decoded, and nothing for a NULL. Valid only during the call that
// hands them over.
using StoredRow = QList<std::optional<QByteArrayView>>;

// The program's own tables `database` holds, in the order ownTables() lists
// them (the four of every version first); nothing when it cannot be read.
std::optional<QList<OwnTable>> ownTablesIn(Database &database);

// Calls `visit` with each row of `table` in table order, numbered from 0,
// its columns those the program makes the table with; stops when `visit`
// returns false. False when the table could not be read whole.
bool forEachStoredRow(Database &database, const OwnTable &table,
                      const std::function<bool(qint64 row, const StoredRow &values)> &visit);

// What a copy changes on the way, by the source's rows (numbered from 0 in
// table order): rows left out, and values given other bytes (by column).
struct CopyChanges
{
    QHash<QString, QSet<qint64>> leftOut;
    QHash<QString, QHash<qint64, QHash<int, QByteArray>>> replaced;
};

struct CopiedTable
{
    QString name;
    qint64 rows = 0; // as counted on both sides after the copy
};

enum class CopyResult {
    Copied,
    TargetNotEmpty, // the server library already holds rows; nothing written
    Failed, // nothing written (a server copy rolled back, no file made)
};

struct LibraryCopy
{
    CopyResult result = CopyResult::Failed;
    QString message; // what went wrong, in the librarian's words
    QList<CopiedTable> tables; // in the order copied
};

// Copies every row of the file library `file` into the server library
// `server` (whose tables exist and hold no row) in one transaction under the
// library's write lock, table by table in table order, value bytes as they
// are (the connection's GB18030 becomes the server's UTF-8). Before the
// commit, both sides are compared row for row; a difference rolls all back.
LibraryCopy copyFileToServer(Database &file, Database &server, const CopyChanges &changes = {});

// Writes the library `server` holds into a new SQLite file `target`, a name
// that must not exist: the four tables of every version made as the file
// set-up makes them, the newer tables holding rows beside them (an empty
// one is left out, as the file makes it only when first written), rows in
// table order with their bytes. The file is written under a hidden name,
// compared row for row with the server and SQLite-checked, then given its
// name; never left half-made. Reads one moment of the library: inside the
// caller's transaction when one is open, otherwise in a reading one.
LibraryCopy copyServerToFile(Database &server, const QString &target);
// The same under the first name of `names` free when the file is done; the
// name given, or the empty text (with `failure` set when given).
QString copyServerToNewFile(Database &server, const NewNames &names, QString *failure = nullptr);

// Replaces every row of the server library `server` with the rows of the
// file library `file`, inside the caller's write transaction (so a failure
// anywhere leaves the library as it was once the caller rolls back), and
// compares both sides row for row. Tables the file lacks are left empty.
LibraryCopy replaceServerRows(Database &file, Database &server);

} // namespace songtao
