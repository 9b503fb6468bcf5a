// Backups of a library kept on a PostgreSQL server are library files in the
// desk's own folder; a restore replaces the server's rows all at once.
#include "common/clock.h"
#include "maintenance/backups.h"
#include "maintenance/restore.h"
#include "session/session.h"
#include "store/recordset.h"
#include "store/schema.h"
#include "store/settingstable.h"
#include "support/tempfolder.h"
#include "support/testserver.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Fixture that points the session at the library address returned by the test server's
// createLibrary() and fills all five of the library's own tables with one known set of rows;
// backups are written into the session's temporary folder.
class ServerBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a running server no test here can run; the streamed text puts the server's own
        // failure into the report.
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        session.setServerAddress(server.createLibrary());
        // openLibrary returns a list of messages, and an empty list means the library opened
        // without complaint.
        ASSERT_TRUE(session.openLibrary().isEmpty());
        for (
            const QString &statement : {
                // The second book's title uses rare characters, including one outside the basic
                // plane, so the row-by-row comparison after a restore also checks that such text
                // survives the trip through a backup file.
                u"insert into 图书数据 (图书编号, 书名) values ('A1', '红楼梦')"_s,
                u"insert into 图书数据 (图书编号, 书名) values ('A2', '䶮𠀀镕')"_s,
                u"insert into 读者数据 values ('初一', '张三', 'R1', 'A1|', '2016-03-01|', '红楼梦|')"_s,
                u"insert into 借出数据 values ('A1', 'R1')"_s,
                u"insert into 借阅报表 values ('2016', 'A1', '红楼梦', '张三', '2016-03-01', '')"_s,
                u"insert into 系统设置 values ('保留备份份数', '0')"_s,
            })
            ASSERT_TRUE(database.execute(statement)) << statement.toStdString();
    }

    // Every own table's rows, in table order.
    QStringList library()
    {
        QStringList rows;
        // The settings table is compared too, so a restore that dropped or duplicated the
        // kept-backups setting would show up.
        for (const QString &table :
             {kBookTable, kReaderTable, kLentTable, kReportTable, kSettingsTable}) {
            RecordSet records(database);
            // Ordering by rowid makes two snapshots comparable element by element.
            EXPECT_TRUE(records.query(u"select * from "_s + table + u" order by rowid"_s));
            while (records.step()) {
                // Each row becomes one string led by its table's name, for example a book row
                // starting "图书数据|A1|红楼梦".
                QStringList values{table};
                for (int i = 0; i < records.columnNames().size(); ++i)
                    values << records.readColumn(i);
                rows << values.join(u'|');
            }
        }
        return rows;
    }

    // Three kinds of change (an added book, all loans deleted, every reader's book list
    // overwritten) so a restore has inserts, deletes and updates to undo.
    void changeLibrary()
    {
        ASSERT_TRUE(
            database.execute(u"insert into 图书数据 (图书编号, 书名) values ('A3', '西游记')"_s));
        ASSERT_TRUE(database.execute(u"delete from 借出数据"_s));
        ASSERT_TRUE(database.execute(u"update 读者数据 set 图书编号串 = '0'"_s));
    }

    test::TestServer &server = test::TestServer::instance();
    test::TempFolder folder;
    Session session{folder.path()};
    Database &database = session.database();
    ManualClock clock{QDateTime(QDate(2016, 3, 21), QTime(15, 40, 6))};
};

TEST_F(ServerBackup, ABackupIsALibraryFileARestoreBringsEveryRowBack)
{
    const QStringList before = library();
    // The settings row of 0 kept backups keeps every backup, so none is removed when the safety
    // backup is made.
    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_EQ(QFileInfo(backup).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(listBackups(folder.path()), QStringList{backup});
    const BackupSummary summary = inspectBackup(backup);
    EXPECT_TRUE(summary.usable) << summary.problems.join(u'\n').toStdString();
    EXPECT_EQ(summary.books, 2);
    EXPECT_EQ(summary.openLoans, 1);

    changeLibrary();
    const QStringList changed = library();
    clock.advanceSeconds(60);
    const RestoreOutcome outcome = restoreBackup(session, clock, backup);
    ASSERT_EQ(outcome.result, RestoreResult::Restored) << outcome.message.toStdString();
    EXPECT_EQ(library(), before);
    // The safety backup holds the library as it was just before.
    ASSERT_FALSE(outcome.safetyBackup.isEmpty());
    // Three books: A1 and A2 from the fixture plus A3 added by changeLibrary.
    EXPECT_EQ(inspectBackup(outcome.safetyBackup).books, 3);
    EXPECT_EQ(listBackups(folder.path()).size(), 2);
    // Confirms the change really altered the rows, so the equality after the restore proves
    // something.
    EXPECT_NE(changed, before);
}

TEST_F(ServerBackup, ARestoreFailingHalfWayLeavesTheLibraryAsItWas)
{
    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());
    changeLibrary();
    const QStringList changed = library();
    // The report's rows go in after the books were already replaced.
    ASSERT_TRUE(database.execute(u"create or replace function test_fault() returns trigger "
                                 "language plpgsql as $$ begin raise exception 'fault'; end $$"_s));
    // The trigger makes every insert into the report fail, so the restore breaks after the books
    // are already replaced and must roll everything back.
    ASSERT_TRUE(database.execute(u"create trigger fault before insert on 借阅报表 "
                                 "for each row execute function test_fault()"_s));
    clock.advanceSeconds(60);
    const RestoreOutcome outcome = restoreBackup(session, clock, backup);
    EXPECT_EQ(outcome.result, RestoreResult::SwapFailed);
    EXPECT_TRUE(outcome.message.contains(u"未作任何改变"_s)) << outcome.message.toStdString();
    EXPECT_EQ(library(), changed);
}

TEST_F(ServerBackup, ABackupTheServerCannotTakeIsRefusedBeforeAnything)
{
    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());
    {
        Database file;
        ASSERT_TRUE(file.open(backup, false));
        // A loan for reader R9, who has no reader row, is the loans table's second row, which the
        // message below names.
        ASSERT_TRUE(file.execute(u"insert into 借出数据 values ('A1', 'R9')"_s));
    }
    changeLibrary();
    const QStringList changed = library();
    const RestoreOutcome outcome = restoreBackup(session, clock, backup);
    EXPECT_EQ(outcome.result, RestoreResult::Unusable);
    EXPECT_TRUE(outcome.message.contains(u"借出数据 第 2 行"_s)) << outcome.message.toStdString();
    EXPECT_EQ(library(), changed);
    // Still one backup: the refusal comes before any safety backup is made.
    EXPECT_EQ(listBackups(folder.path()).size(), 1);
}

} // namespace
