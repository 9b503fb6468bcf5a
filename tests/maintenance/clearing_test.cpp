/*
 * Tests clearTable and runClearing on a library fixture holding three books, three readers and
 * four lent-book rows. Each clearing first asks through the recorded dialogs, then backs up the
 * database, then deletes. The tests check the question's wording and counts and the notice that
 * names the backup. They also check that a refusal, an uncountable table, a missing backup or a
 * failed write leaves the data as it was. Clearing lent books must also reset the readers' loan
 * strings and due dates in the same transaction.
 */
#include "maintenance/backups.h"
#include "maintenance/clearing.h"
#include "store/duedatestable.h"
#include "store/readerstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class ClearingTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A1"_s, u"书一"_s);
        addBook(u"A2"_s, u"书二"_s);
        addBook(u"A3"_s, u"书三"_s);
        // Two readers with books out, one without; a returned book's row.
        addReader(u"初一(1)班"_s, u"甲"_s, u"1"_s, u"A1|A2|"_s, u"2016年3月1日|2016年3月2日|"_s,
                  u"书一|书二|"_s);
        addReader(u"初一(1)班"_s, u"乙"_s, u"2"_s, u"A3|"_s, u"2016年3月3日|"_s, u"书三|"_s);
        addReader(u"初一(2)班"_s, u"丙"_s, u"3"_s);
        // The four 借出数据 rows pair A1 and A2 with '1' and A3 with '2', the third fields of 甲 and 乙,
        // and A4 with '0'. Together with the loan strings above, they give the counts the question
        // quotes: 4 rows, 3 unreturned books and 2 readers.
        for (const QString &row : {u"'A1','1'"_s, u"'A2','1'"_s, u"'A3','2'"_s, u"'A4','0'"_s})
            ASSERT_TRUE(database.execute(u"insert into 借出数据 values("_s + row + u')'));
    }

    // A failed count yields -1, which fails both the greater-than-zero and the equals-zero checks
    // instead of passing silently.
    qint64 count(const QString &table)
    {
        return database.queryInteger(u"select count(*) from "_s + table).value_or(-1);
    }
};

// Each clearing says what it deletes, in rows, and that a backup comes
// first; Cancel is its default button, and cancelling changes nothing.
TEST_F(ClearingTest, AsksWithTheRowsItDeletesAndCancelAsDefault)
{
    const struct
    {
        ClearTarget target;
        QString table;
        QString question;
    } cases[] = {
        {ClearTarget::Books, kBookTable,
         u"确定要清空图书数据吗？\n将删除图书数据中的全部 3 行。"_s},
        {ClearTarget::Readers, kReaderTable,
         u"确定要清空读者数据吗？\n将删除读者数据中的全部 3 行。"_s},
        {ClearTarget::LentBooks, kLentTable,
         u"确定要清空借出数据吗？\n将删除借出数据中的全部 4 行（其中未还的图书 3 本），并把 2 "
         u"位读者的借书记录一并清除（这些图书从此不能再按借出还书）。"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        dialogs.clear();
        // Only one confirmation is queued, answered No; exactly one dialog must then have been
        // shown.
        dialogs.answerConfirmations({false});
        EXPECT_FALSE(clearTable(c.target, session, dialogs, clock));
        ASSERT_EQ(dialogs.shown().size(), 1);
        const auto &asked = dialogs.shown().at(0);
        EXPECT_TRUE(asked.cancelByDefault);
        EXPECT_EQ(asked.title, u"警告"_s);
        EXPECT_EQ(asked.text,
                  c.question + u"\n清空之前会先备份数据库，需要时可在“数据管理”中恢复该备份。"_s);
        EXPECT_GT(count(c.table), 0);
    }
    // The backup comes after the answer, so none of the three cancelled clearings made one.
    EXPECT_TRUE(listBackups(folder.path()).isEmpty()); // cancel makes no backup
}

TEST_F(ClearingTest, EmptiesOneTableAfterABackupAndNamesIt)
{
    const struct
    {
        ClearTarget target;
        QString table;
        QString done;
    } cases[] = {
        {ClearTarget::Books, kBookTable, u"已清空图书数据，删除的图书行数：3"_s},
        {ClearTarget::Readers, kReaderTable, u"已清空读者数据，删除的读者行数：3"_s},
        {ClearTarget::LentBooks, kLentTable, u"已清空借出数据，删除的借出记录行数：4"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        dialogs.clear();
        dialogs.answerConfirmations({true});
        // Moving the clock on a second gives each case's backup its own moment.
        clock.advanceSeconds(1);
        const qint64 before = count(c.table);
        EXPECT_TRUE(clearTable(c.target, session, dialogs, clock));
        EXPECT_EQ(count(c.table), 0);
        // listBackups lists the newest first, so its first entry is the backup this clearing just
        // made.
        const QString backup = listBackups(folder.path()).constFirst();
        EXPECT_EQ(dialogs.noticeTexts(),
                  QStringList{c.done + u"\n清空前的数据库已备份为："_s
                              + QDir::toNativeSeparators(backup)});
        // The backup holds what was deleted.
        Database copy;
        ASSERT_TRUE(copy.openReadOnly(backup));
        EXPECT_EQ(copy.queryInteger(u"select count(*) from "_s + c.table), before);
    }
    // One backup per clearing, none replacing another.
    EXPECT_EQ(listBackups(folder.path()).size(), 3);
}

// Emptied alone, 借出数据 left the pupils' loan strings listing books that
// no return could take back any more.
TEST_F(ClearingTest, ClearingLoansClearsTheReadersLoanStringsToo)
{
    // A due-date record for A3 must vanish along with the loans.
    ASSERT_TRUE(
        DueDatesTable(database).record(u"A3"_s, {u"2"_s, u"2016年3月3日"_s, u"2016年4月2日"_s}));
    dialogs.answerConfirmations({true});
    ASSERT_TRUE(clearTable(ClearTarget::LentBooks, session, dialogs, clock));
    EXPECT_EQ(count(kLentTable), 0);
    // Every reader keeps class, name and number while the loan fields become 0.
    EXPECT_EQ(tableRows(kReaderTable),
              (QStringList{u"初一(1)班|甲|1|0|0|0"_s, u"初一(1)班|乙|2|0|0|0"_s,
                           u"初一(2)班|丙|3|0|0|0"_s}));
    EXPECT_EQ(ReadersTable(database).countWithLoans(), 0);
    EXPECT_EQ(DueDatesTable(database).all(), (QHash<QString, DueDateRecord>()));
    EXPECT_EQ(count(kBookTable), 3);
}

// Both go in one transaction: when the readers cannot be written, the loans
// stay as they were.
TEST_F(ClearingTest, AFailedClearingOfLoansChangesNothing)
{
    const QStringList readers = tableRows(kReaderTable);
    const QStringList loans = tableRows(kLentTable);
    // Updates of the reader table are made to fail, so the deletion of the loan rows must be
    // undone with them.
    failWrites(u"UPDATE"_s, kReaderTable);
    dialogs.answerConfirmations({true});
    EXPECT_FALSE(clearTable(ClearTarget::LentBooks, session, dialogs, clock));
    EXPECT_EQ(tableRows(kLentTable), loans);
    EXPECT_EQ(tableRows(kReaderTable), readers);
    ASSERT_EQ(dialogs.noticeTexts().size(), 1);
    // The failure notice still names the backup, which was made before the failed write.
    EXPECT_TRUE(
        dialogs.noticeTexts().at(0).startsWith(u"删除借出数据失败\n清空前的数据库已备份为："_s));
    EXPECT_EQ(dialogs.shown().constLast().icon, MessageIcon::Error);
    // The failed transaction must not be left open on the connection.
    EXPECT_FALSE(database.inTransaction());
}

TEST_F(ClearingTest, NothingIsDeletedWithoutACountOrABackup)
{
    // A table that cannot be counted is not cleared: the question could not
    // say what goes.
    ASSERT_TRUE(database.execute(u"DROP TABLE 读者数据"_s));
    dialogs.answerConfirmations({true});
    EXPECT_FALSE(clearTable(ClearTarget::Readers, session, dialogs, clock));
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"无法读取读者数据，未清空"_s});
    EXPECT_TRUE(listBackups(folder.path()).isEmpty());

    // Without a backup, nothing is cleared (here: no file to back up).
    if (database.isServer())
        return;
    session.close();
    ASSERT_TRUE(QFile::remove(test::databaseFile()));
    // runClearing runs without dialogs and returns the outcome; with the file gone the backup
    // fails and nothing is deleted.
    const ClearOutcome outcome = runClearing(ClearTarget::Books, session, clock);
    EXPECT_FALSE(outcome.cleared);
    EXPECT_EQ(outcome.message, u"备份数据库失败，未清空图书数据"_s);
    EXPECT_TRUE(outcome.backupPath.isEmpty());
}

} // namespace
