// Files made to harm the library, handed to the command line's restore, to
// the restore the window runs and to check: each is refused, soon, naming
// what is wrong, and the library stays byte for byte as it was.
#include "maintenance/backups.h"
#include "maintenance/restore.h"
#include "store/database.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class HostileBackups : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A1"_s, u"红楼梦"_s);
        addReader(u"三年级1班"_s, u"张三"_s, u"1"_s);
        good = makeBackup(session, clock);
        ASSERT_FALSE(good.isEmpty());
        ASSERT_TRUE(QDir(folder.path()).mkdir(u"外来"_s));
    }

    test::ProgramOutcome command(const QString &data, const QStringList &arguments) const
    {
        // The data folder goes in by --data ahead of the subcommand's own arguments, and the
        // program is given no input.
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, data} + arguments, {}, 60000);
    }

    // A copy of the good backup changed by `statements`, run in order.
    QString edited(const QString &name, const QStringList &statements) const
    {
        // QFile::copy does not overwrite an existing file, so each case passes a name of its own.
        // Any failed step returns an empty path, which the caller's ASSERT_FALSE stops on rather
        // than testing an unedited copy.
        const QString path = folder.file(u"外来/"_s + name);
        if (!QFile::copy(good, path))
            return {};
        // Statements run one by one on the copy and stop at the first that fails, so the returned
        // path always holds every edit.
        Database edit;
        if (!edit.open(path, false))
            return {};
        for (const QString &statement : statements) {
            if (!edit.execute(statement))
                return {};
        }
        return path;
    }

    // A WAL-mode file whose last write (a trigger) lies only in its -wal.
    QString withWalBeside() const
    {
        // With WAL on and automatic checkpoints off, the trigger created last stays in 源.sdb-wal.
        // Both files are copied while edit still holds the source open, so 预写.sdb alone lacks the
        // trigger and only its -wal has it.
        const QString source = folder.file(u"外来/源.sdb"_s);
        const QString path = folder.file(u"外来/预写.sdb"_s);
        Database edit;
        if (!QFile::copy(good, source) || !edit.open(source, false)
            || !edit.execute(u"PRAGMA journal_mode=WAL"_s)
            || !edit.execute(u"PRAGMA wal_autocheckpoint=0"_s)
            || !edit.execute(u"CREATE TRIGGER 日志里的 AFTER INSERT ON 借出数据 BEGIN "
                             u"DELETE FROM 图书数据; END"_s)
            || !QFile::copy(source, path) || !QFile::copy(source + u"-wal"_s, path + u"-wal"_s))
            return {};
        return path;
    }

    // Path of the backup made in SetUp: the base every edited copy starts from and the target of
    // the symbolic link case.
    QString good;
};

// Sixteen columns named as the book table's, from a query that never ends.
const QString kEndlessBooks =
    u"CREATE VIEW 图书数据 AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) "
    u"SELECT x AS 条形码, x AS 图书编号, x AS 分类号, x AS 图书类别, x AS 复本号, x AS 书名, "
    u"x AS 著译者, x AS 出版处, x AS 页数, x AS 开本, x AS 版期, x AS 版次, x AS 单价, "
    u"x AS 书架名称, x AS 入库时间, x AS 是否借出 FROM n"_s;

TEST_F(HostileBackups, EachIsRefusedInBoundedTimeAndTheLibraryStaysAsItWas)
{
    // The live database file whose bytes, compared with before, must not change through any case.
    const QString library = test::databaseFile();
    const struct
    {
        const char *what;
        std::function<QString()> make;
        int restoreStatus; // 2: not a file to restore at all; 3: refused after a look inside
        QString named; // in what restore and check say
    } cases[] = {
        {"a trigger emptying the catalogue at the next lending",
         [&] {
             return edited(u"a.sdb"_s,
                           {u"CREATE TRIGGER 清空图书 AFTER INSERT ON 借出数据 "
                            u"BEGIN DELETE FROM 图书数据; END"_s});
         },
         3, u"触发器：清空图书"_s},
        {"a trigger dropping every lending silently",
         [&] {
             return edited(u"b.sdb"_s,
                           {u"CREATE TRIGGER 不记借出 BEFORE INSERT ON 借出数据 "
                            u"BEGIN SELECT RAISE(IGNORE); END"_s});
         },
         3, u"触发器：不记借出"_s},
        {"a trigger on update",
         [&] {
             return edited(u"c.sdb"_s,
                           {u"CREATE TRIGGER 改名 AFTER UPDATE ON 读者数据 "
                            u"BEGIN UPDATE 读者数据 SET 姓名='某'; END"_s});
         },
         3, u"触发器：改名"_s},
        {"a trigger on delete",
         [&] {
             return edited(u"d.sdb"_s,
                           {u"CREATE TRIGGER 不许删 BEFORE DELETE ON 图书数据 "
                            u"BEGIN SELECT RAISE(ABORT, '不许'); END"_s});
         },
         3, u"触发器：不许删"_s},
        {"a view with an INSTEAD OF trigger in place of the loans",
         [&] {
             // The loans table becomes a view whose INSTEAD OF trigger swallows inserts; the case
             // expects the view to be named, not the trigger.
             return edited(u"e.sdb"_s,
                           {u"DROP TABLE 借出数据"_s,
                            u"CREATE VIEW 借出数据 AS SELECT 图书编号, 借阅者 AS 借书证号 "
                            u"FROM 借阅报表"_s,
                            u"CREATE TRIGGER 假借出 INSTEAD OF INSERT ON 借出数据 "
                            u"BEGIN SELECT 1; END"_s});
         },
         3, u"视图：借出数据"_s},
        {"a view over an endless recursive query",
         [&] {
             // The book table is replaced by kEndlessBooks, whose recursive query has no end. The
             // 20000 ms bounds below fail if restore or check reads its rows through.
             return edited(u"f.sdb"_s, {u"DROP TABLE 图书数据"_s, kEndlessBooks});
         },
         3, u"视图：图书数据"_s},
        {"a table of another's",
         [&] { return edited(u"g.sdb"_s, {u"CREATE TABLE 备注 (内容 TEXT)"_s}); }, 3,
         u"数据表：备注"_s},
        {"a column added to the books",
         [&] { return edited(u"h.sdb"_s, {u"ALTER TABLE 图书数据 ADD COLUMN 备注 TEXT(20)"_s}); },
         3, u"图书数据 有本系统没有的列：备注"_s},
        {"an index",
         [&] { return edited(u"i.sdb"_s, {u"CREATE INDEX 书号 ON 图书数据 (图书编号)"_s}); }, 3,
         u"索引：书号"_s},
        {"a table of ours with a constraint",
         [&] {
             // Same name and columns as the loans table, so only the added CHECK sets its
             // definition apart.
             return edited(u"j.sdb"_s,
                           {u"DROP TABLE 借出数据"_s,
                            u"CREATE TABLE 借出数据 (图书编号 TEXT(15), "
                            u"借书证号 TEXT(20), CHECK (借书证号 <> '1'))"_s});
         },
         3, u"借出数据 的定义与本系统的不同"_s},
        {"a WAL-mode file with its last writes in the -wal beside it",
         [&] { return withWalBeside(); }, 3, u"预写日志"_s},
        {"a symbolic link to a good backup",
         [&] {
             // The link points at a good backup, so a refusal here comes from the path being a
             // link, not from what it holds.
             const QString path = folder.file(u"外来/链接.sdb"_s);
             return QFile::link(good, path) ? path : QString();
         },
         2, u"符号链接"_s},
        {"a FIFO",
         [&] {
             const QString path = folder.file(u"外来/管道.sdb"_s);
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
         },
         2, u"不是文件："_s},
        {"a folder", [&] { return folder.file(u"外来"_s); }, 2, u"不是文件："_s},
        {"the library itself", [&] { return library; }, 2, u"就是当前的数据库文件"_s},
        {"the library under another name",
         [&] {
             // A hard link is the library file under a different path, so comparing paths alone
             // would not show it is the library.
             const QString path = folder.file(u"外来/硬链接.sdb"_s);
             return ::link(QFile::encodeName(library).constData(),
                           QFile::encodeName(path).constData())
                     == 0
                 ? path
                 : QString();
         },
         2, u"就是当前的数据库文件"_s},
        {"no file at all", [&] { return folder.file(u"外来/没有.sdb"_s); }, 2, u"文件不存在："_s},
    };
    const QByteArray before = test::readFileBytes(library);
    ASSERT_FALSE(before.isEmpty());
    // Taken once before the loop; each case must leave both the library bytes and this list
    // unchanged.
    const QStringList backupsBefore = listBackups(folder.path());
    // Numbers the folders for check, so each case that reaches check gets a fresh one: the first
    // is 检查1.
    int checked = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        ASSERT_FALSE(path.isEmpty());

        QElapsedTimer clockRun;
        clockRun.start();
        // The command line restore must refuse within 20000 ms, with the status of the case and
        // its name in stderr.
        const test::ProgramOutcome restored = command(folder.path(), {u"restore"_s, path});
        EXPECT_LT(clockRun.elapsed(), 20000);
        EXPECT_EQ(restored.status, c.restoreStatus);
        EXPECT_TRUE(restored.err.contains(c.named)) << restored.err.toStdString();

        clockRun.restart();
        // The restore the window runs answers Unusable for both status 2 and status 3 cases, names
        // the same thing and leaves the session's database open.
        const RestoreOutcome outcome = restoreBackup(session, clock, path);
        EXPECT_LT(clockRun.elapsed(), 20000);
        EXPECT_EQ(outcome.result, RestoreResult::Unusable);
        EXPECT_TRUE(outcome.message.contains(c.named)) << outcome.message.toStdString();
        EXPECT_TRUE(database.isOpen());

        EXPECT_EQ(test::readFileBytes(library), before);
        EXPECT_EQ(listBackups(folder.path()), backupsBefore);

        // The same file as a library of its own, looked at by check.
        const QFileInfo file(path);
        // Check runs for cases refused after a look inside and for paths that exist but are not
        // plain files. QFileInfo follows links, so the symbolic link to good reads as a file and
        // is skipped, like the library, its hard link and the missing file; the folder and the
        // FIFO go on.
        if (c.restoreStatus != 3 && !(file.isDir() || (file.exists() && !file.isFile())))
            continue;
        const QString own = folder.file(u"检查"_s + QString::number(++checked));
        ASSERT_TRUE(QDir().mkdir(own));
        const QString copy = own + u"/数据库.sdb"_s;
        // The new library takes the kind of the path: a plain file is copied, a folder becomes a
        // folder named 数据库.sdb, anything else a new FIFO.
        if (file.isFile()) {
            ASSERT_TRUE(QFile::copy(path, copy));
        } else if (file.isDir()) {
            ASSERT_TRUE(QDir().mkdir(copy));
        } else {
            ASSERT_EQ(::mkfifo(QFile::encodeName(copy).constData(), 0600), 0);
        }
        // Only the WAL case has a -wal beside it; copying it lets check read the library as a
        // pair.
        if (QFileInfo::exists(path + u"-wal"_s)) {
            ASSERT_TRUE(QFile::copy(path + u"-wal"_s, copy + u"-wal"_s));
        }
        // The bytes are read before check runs, to show check writes nothing to the copy; a folder
        // or FIFO has no bytes to compare.
        const QByteArray checkedBytes = file.isFile() ? test::readFileBytes(copy) : QByteArray();
        clockRun.restart();
        const test::ProgramOutcome looked = command(own, {u"check"_s});
        EXPECT_LT(clockRun.elapsed(), 20000);
        // Check must report a bad library with status 3 for every case that reaches it, its name
        // on stdout or stderr.
        EXPECT_EQ(looked.status, 3);
        // A library with a -wal is read through it, as every program reads
        // it: the trigger the -wal holds is what check names.
        const QString named = QFileInfo::exists(copy + u"-wal"_s) ? u"触发器：日志里的"_s : c.named;
        const QString said = looked.out + looked.err;
        EXPECT_TRUE(said.contains(named)) << said.toStdString();
        if (file.isFile()) {
            EXPECT_EQ(test::readFileBytes(copy), checkedBytes);
        }
    }
}

} // namespace
