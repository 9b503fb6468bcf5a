#pragma once

#include "common/clock.h"
#include "session/session.h"
#include "store/database.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

#include <QStringList>

#include <gtest/gtest.h>

// For a test of what only a library file has (its bytes, tables made on
// first use, backups): the server library is made whole by its set-up.
#define SKIP_ON_SERVER()                                                                           \
    do {                                                                                           \
        if (database.isServer())                                                                   \
            GTEST_SKIP() << "a library file only";                                                 \
    } while (false)

namespace songtao::test {

// A library in a fresh folder: the session with its four tables made,
// scripted dialogs and a clock that stands at 21 March 2016 15:40:06.
class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    void addBook(const QString &bookNumber, const QString &title, const QString &barcode = {},
                 const QString &author = {}, const QString &shelf = {});
    void addReader(const QString &className, const QString &name, const QString &cardNumber,
                   const QString &books = QStringLiteral("0"),
                   const QString &dates = QStringLiteral("0"),
                   const QString &titles = QStringLiteral("0"));
    // All rows of a table, each row's columns joined by "|", in table order.
    QStringList tableRows(const QString &table);
    // From now on every `event` (INSERT, UPDATE or DELETE) on `table` fails,
    // on either engine, until healWrites(table).
    void failWrites(const QString &event, const QString &table);
    void healWrites(const QString &table);
    // From now on a transaction that inserted into `table` fails to commit.
    void failCommitsAfterInsert(const QString &table);
    // Closes the library and opens it again: only what was committed stays.
    void reopen();
    // A second connection to the same library, as another desk or program.
    bool openAnotherDesk(Database &other);

    TempFolder folder;
    Session session;
    Database &database = session.database();
    ScriptedDialogs dialogs;
    ManualClock clock{QDateTime(QDate(2016, 3, 21), QTime(15, 40, 6))};
};

} // namespace songtao::test
