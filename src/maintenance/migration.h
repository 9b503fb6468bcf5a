#pragma once

#include "store/librarycopy.h"

#include <QString>
#include <QStringList>

namespace songtao {

class Database;

// What a file library holds that a server library cannot take, and what a
// merge of duplicate loans changes on the way.
struct MigrationPlan
{
    // One line per value or row that cannot be carried ("图书数据 第 3 行
    // 书名：含有空字符"); the copy does not start while there are any.
    QStringList refusals;
    CopyChanges changes;
    QStringList merged; // what the merge of duplicate open loans did
};

// Reads every table of the file library `file` (a value with a NUL or bytes
// no GB18030 reader takes; a book out on two open loans in 借出数据, which
// the server's rule of one open loan per book refuses). With
// `mergeDuplicateLoans`, a book's first open loan in table order is kept,
// the later ones left out, and each of their readers' loan strings loses
// the book, so the register agrees with 借出数据.
MigrationPlan planMigration(Database &file, bool mergeDuplicateLoans);

enum class MigrationResult {
    Migrated,
    Refused, // the file holds what cannot be carried, or the server library holds rows
    Failed, // the server or the file failed; nothing written
};

struct MigrationOutcome
{
    MigrationResult result = MigrationResult::Failed;
    QStringList messages; // the refusals, or why it failed
    QStringList merged;
    bool madeLibrary = false; // the server's set-up ran first
    QList<CopiedTable> tables;
};

// Copies the file library `file` onto the server database `server`
// (connected): sets the library up there first when the database holds no
// table, refuses a database holding library rows or tables of its own, and
// refuses a file holding what planMigration finds before anything is
// written. All rows go in one transaction, compared row for row before it
// commits.
MigrationOutcome migrateToServer(Database &file, Database &server, bool mergeDuplicateLoans);

} // namespace songtao
