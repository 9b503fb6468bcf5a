#include "maintenance/backups.h"
#include "maintenance/damagedlibrary.h"
#include "maintenance/rescuenote.h"
#include "store/schema.h"
#include "store/tablecheck.h"
#include "support/libraryfixture.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Bytes of the SQLite header: the count of free pages.
constexpr int kFreelistCountOffset = 36;

class DamagedLibraryTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        SKIP_ON_SERVER();
        addBooks();
        addReader(u"初一(1)班"_s, u"张三"_s, u"1"_s);
    }

    // Enough rows for the books to fill many pages.
    void addBooks()
    {
        ASSERT_TRUE(database.beginTransaction());
        for (int i = 0; i < 400; ++i)
            addBook(u"A%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"书名"_s.repeated(30));
        ASSERT_TRUE(database.commitTransaction());
    }

public: // for the damage of the table's cases
    QString path() const { return test::databaseFile(); }
    QStringList entries() const
    {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList asideNames() const
    {
        return QDir(folder.path()).entryList({u"已损坏的数据库*"_s}, QDir::AllEntries);
    }
    void overwrite(qint64 offset, const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void dropTables(const QStringList &tables)
    {
        Database direct;
        ASSERT_TRUE(direct.open(path(), false));
        for (const QString &table : tables)
            ASSERT_TRUE(direct.execute(u"drop table "_s + table));
    }
    qint64 count(const QString &table)
    {
        return database.queryInteger(u"select count(*) from "_s + table).value_or(-1);
    }
};

// What the librarian sees for each kind of damage, when choosing to quit:
// one message, and the file exactly where and as it was.
TEST_F(DamagedLibraryTest, EachKindOfDamageIsToldOnceAndNothingIsOverwritten)
{
    const struct
    {
        const char *what;
        std::function<void(DamagedLibraryTest &)> damage;
        LibraryCondition condition;
        QString told; // the beginning of the one box shown
        QString problem = {}; // what it names, when it can be told exactly
    } cases[] = {
        {"truncated",
         [](DamagedLibraryTest &t) {
             ASSERT_TRUE(QFile::resize(t.path(), QFileInfo(t.path()).size() / 2));
         },
         LibraryCondition::Damaged, u"数据库文件已损坏，无法打开："_s},
        {"garbage header",
         [](DamagedLibraryTest &t) { t.overwrite(0, QByteArray("this is no database!!")); },
         LibraryCondition::Damaged, u"数据库文件已损坏，无法打开："_s},
        {"a folder",
         [](DamagedLibraryTest &t) {
             ASSERT_TRUE(QFile::remove(t.path()));
             ASSERT_TRUE(QDir().mkdir(t.path()));
         },
         LibraryCondition::Damaged, u"数据库文件已损坏，无法打开："_s},
        // Only a missing file starts a new library: an empty or partial one
        // is not filled up with new empty tables.
        {"empty", [](DamagedLibraryTest &t) { ASSERT_TRUE(QFile::resize(t.path(), 0)); },
         LibraryCondition::Damaged, u"数据库文件已损坏，无法打开："_s,
         u"（文件是空的（0 字节））"_s},
        {"one table missing", [](DamagedLibraryTest &t) { t.dropTables({kLentTable}); },
         LibraryCondition::Damaged, u"数据库文件已损坏，无法打开："_s,
         u"（缺少数据表：借出数据）"_s},
        {"all tables missing",
         [](DamagedLibraryTest &t) {
             t.dropTables({kReaderTable, kBookTable, kLentTable, kReportTable});
         },
         LibraryCondition::Damaged, u"数据库文件已损坏，无法打开："_s,
         u"（缺少数据表：读者数据、图书数据、借出数据、借阅报表）"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        session.close();
        c.damage(*this);
        const QStringList before = entries();
        const bool isFile = QFileInfo(path()).isFile();
        const QByteArray bytes = isFile ? test::readFileBytes(path()) : QByteArray();
        EXPECT_EQ(diagnoseLibrary(path()).condition, c.condition);

        dialogs.clear();
        dialogs.answerChoices({-1}); // the box closed: as quitting
        const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
        EXPECT_TRUE(start.quit);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.shown().at(0).text.startsWith(c.told));
        EXPECT_TRUE(dialogs.shown().at(0).text.contains(c.problem))
            << dialogs.shown().at(0).text.toStdString();
        EXPECT_FALSE(dialogs.shown().at(0).text.contains(u"打开数据库失败"_s));
        EXPECT_TRUE(dialogs.shown().at(0).text.endsWith(u"抢救可读数据\n退出"_s));
        EXPECT_EQ(entries(), before);
        if (isFile) {
            EXPECT_EQ(test::readFileBytes(path()), bytes);
        }
        // Nor does the ordinary opening (a command's, a reopening) fill it up.
        if (!c.problem.isEmpty()) {
            EXPECT_EQ(session.openLibrary(),
                      QStringList{u"数据库文件已损坏："_s + c.problem.mid(1).chopped(1)});
            EXPECT_FALSE(database.isOpen());
            EXPECT_EQ(test::readFileBytes(path()), bytes);
            EXPECT_EQ(entries(), before);
        }

        // Back to a sound library for the next case.
        const bool removed =
            QFileInfo(path()).isDir() ? QDir(path()).removeRecursively() : QFile::remove(path());
        ASSERT_TRUE(removed);
        ASSERT_EQ(session.openLibrary(), QStringList());
        addBooks();
    }
}

TEST_F(DamagedLibraryTest, RestoringTheNewestGoodBackupKeepsTheDamagedFileAside)
{
    const QString older = makeBackup(session, clock);
    addBook(u"B1"_s, u"新书"_s);
    clock.advanceSeconds(3600);
    const QString newer = makeBackup(session, clock);
    // The newest backup is itself damaged: the one before it is offered.
    ASSERT_TRUE(QFile::resize(newer, QFileInfo(newer).size() / 3));
    // The very newest is sound but carries a trigger of another's (it would
    // empty the catalogue at the next lending): passed over as well.
    clock.advanceSeconds(1);
    const QString hostile = makeBackup(session, clock);
    {
        Database edit;
        ASSERT_TRUE(edit.open(hostile, false));
        ASSERT_TRUE(edit.execute(u"CREATE TRIGGER 清空图书 AFTER INSERT ON 借出数据 "
                                 u"BEGIN DELETE FROM 图书数据; END"_s));
    }
    session.close();
    overwrite(0, QByteArray("garbage header garbage"));
    const QByteArray damaged = test::readFileBytes(path());

    clock.advanceSeconds(60);
    dialogs.answerChoices({0});
    const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
    EXPECT_FALSE(start.quit);
    EXPECT_TRUE(start.messages.isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(older));
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(u"恢复最新的完好备份\n抢救可读数据\n退出"_s));
    EXPECT_TRUE(dialogs.shown().at(1).text.contains(u"损坏的文件已改名保留为："_s));

    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(count(kBookTable), 400);
    EXPECT_EQ(count(kReaderTable), 1);
    ASSERT_EQ(asideNames(), QStringList{u"已损坏的数据库2016年3月21日16时41分7秒.sdb"_s});
    EXPECT_EQ(test::readFileBytes(folder.file(asideNames().at(0))), damaged);
    // The damaged file is no backup: it is never listed nor offered.
    for (const QString &backup : listBackups(folder.path()))
        EXPECT_FALSE(backup.contains(u"已损坏"_s));
}

TEST_F(DamagedLibraryTest, RescueCarriesOverWhatStillReads)
{
    session.close();
    // Pages in the middle of the file overwritten: the books table breaks,
    // the readers (written last, at the end) still read.
    const qint64 size = QFileInfo(path()).size();
    overwrite(size / 2, QByteArray(4096 * 2, '\xff'));
    const QByteArray damaged = test::readFileBytes(path());
    ASSERT_EQ(diagnoseLibrary(path()).condition, LibraryCondition::Damaged);

    dialogs.answerChoices({0}); // no backup: the rescue is the first option
    const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
    EXPECT_FALSE(start.quit);
    EXPECT_EQ(start.messages, QStringList());
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(u"没有可用的备份。"_s));
    const QString told = dialogs.shown().at(1).text;
    EXPECT_TRUE(told.contains(u"图书数据："_s)) << told.toStdString();

    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(database.integrityProblems(), QStringList());
    const qint64 books = count(kBookTable);
    EXPECT_GT(books, 0);
    EXPECT_LT(books, 400);
    EXPECT_EQ(count(kReaderTable), 1);
    EXPECT_EQ(asideNames().size(), 1);
    EXPECT_EQ(test::readFileBytes(folder.file(asideNames().at(0))), damaged);
    // The rescued library says so until the librarian has seen it.
    const QString note = rescueNote(database);
    EXPECT_TRUE(note.startsWith(u"本数据库是 2016年3月21日15时40分6秒 从损坏的文件抢救出来的"_s))
        << note.toStdString();
    EXPECT_TRUE(note.contains(u"图书数据："_s + QString::number(books) + u" 行"_s));
    EXPECT_TRUE(dismissRescueNote(database));
    EXPECT_EQ(rescueNote(database), QString());
}

// SQLite refuses a file shorter than its header says: read page by page,
// the rows on the pages that are left come back.
TEST_F(DamagedLibraryTest, AFileCutShortGivesBackTheRowsOnItsPages)
{
    session.close();
    // Cut at a page's end, half-way: what lies before is intact.
    ASSERT_TRUE(QFile::resize(path(), QFileInfo(path()).size() / 2 / 4096 * 4096));
    dialogs.answerChoices({0});
    const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
    EXPECT_FALSE(start.quit);
    ASSERT_TRUE(database.isOpen());
    EXPECT_GT(count(kBookTable), 0);
    EXPECT_TRUE(dialogs.noticeTexts().constLast().contains(
        u"图书数据："_s + QString::number(count(kBookTable)) + u" 行"_s));
}

// A wrong count of free pages is damage SQLite's check reports, yet every
// row reads: the librarian is told, a copy is kept, and the library opens.
TEST_F(DamagedLibraryTest, AFileWhoseTablesReadWholeOpensAfterABackup)
{
    session.close();
    overwrite(kFreelistCountOffset, QByteArray("\x00\x00\x00\x07", 4));
    const QByteArray faulty = test::readFileBytes(path());
    ASSERT_EQ(diagnoseLibrary(path()).condition, LibraryCondition::Faulty);

    const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
    EXPECT_FALSE(start.quit);
    EXPECT_EQ(start.messages, QStringList());
    ASSERT_EQ(dialogs.noticeTexts().size(), 1);
    EXPECT_TRUE(dialogs.noticeTexts().at(0).contains(u"四个数据表都能完整读出"_s));
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(count(kBookTable), 400);
    const QStringList backups = listBackups(folder.path());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(test::readFileBytes(backups.at(0)), faulty);
    EXPECT_TRUE(asideNames().isEmpty());
}

// A file lacking a table is no library to fill up: rescued, what it holds
// comes over, the missing table is made empty in the new file, and the
// partial file is kept aside as it was.
TEST_F(DamagedLibraryTest, APartialFileIsRescuedWithTheMissingTableMadeEmpty)
{
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2016','A0001','书','初一(1)班 张三','2016年3月1日','')"_s));
    session.close();
    dropTables({kLentTable});
    const QByteArray partial = test::readFileBytes(path());

    dialogs.answerChoices({0}); // no backup: the rescue is the first option
    const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
    EXPECT_FALSE(start.quit);
    EXPECT_EQ(start.messages, QStringList());
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(u"缺少数据表：借出数据"_s));
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(missingLibraryTables(database), QStringList());
    EXPECT_EQ(count(kBookTable), 400);
    EXPECT_EQ(count(kReaderTable), 1);
    EXPECT_EQ(count(kReportTable), 1);
    EXPECT_EQ(count(kLentTable), 0);
    ASSERT_EQ(asideNames().size(), 1);
    EXPECT_EQ(test::readFileBytes(folder.file(asideNames().at(0))), partial);

    // The rescued file is whole: the next start opens it without a word.
    dialogs.clear();
    session.close();
    EXPECT_EQ(diagnoseLibrary(path()).condition, LibraryCondition::Ready);
    EXPECT_EQ(openLibraryAtStart(session, dialogs, clock).messages, QStringList());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// An empty file restored from the newest backup.
TEST_F(DamagedLibraryTest, AnEmptyFileIsReplacedByTheNewestBackupOnlyWhenChosen)
{
    ASSERT_FALSE(makeBackup(session, clock).isEmpty());
    session.close();
    ASSERT_TRUE(QFile::resize(path(), 0));

    clock.advanceSeconds(60);
    dialogs.answerChoices({0});
    const StartOutcome start = openLibraryAtStart(session, dialogs, clock);
    EXPECT_FALSE(start.quit);
    ASSERT_TRUE(dialogs.shown().at(0).text.contains(u"恢复最新的完好备份\n抢救可读数据\n退出"_s));
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(count(kBookTable), 400);
    ASSERT_EQ(asideNames().size(), 1);
    EXPECT_EQ(QFileInfo(folder.file(asideNames().at(0))).size(), 0);
}

} // namespace
