// Several programs started together on one library of some size, each
// checking a rule and writing: whatever the timing, the library ends as if
// they had run one after another.
#include "store/recordset.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class Races : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Large enough that every command's own reading takes a while.
        ASSERT_TRUE(database.beginTransaction());
        for (int i = 1; i <= kSize; ++i) {
            addReader(i <= 10 ? u"毕业"_s : u"五年级%1班"_s.arg(i % 8 + 1),
                      u"读者"_s + QString::number(i), u"R"_s + QString::number(i));
            addBook(u"B"_s + QString::number(i), u"书"_s + QString::number(i), {}, {},
                    i % 2 ? u"甲"_s : u"乙"_s);
        }
        ASSERT_TRUE(database.commitTransaction());
    }

    // Starts every command at once and waits for all; their exit codes.
    std::vector<int> together(const QList<QStringList> &commands)
    {
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QStringList &arguments : commands) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(
                QStringLiteral(LIBRARY_PROGRAM),
                QStringList{u"--data"_s, folder.path(), u"--date"_s, u"2016-03-21"_s} + arguments);
        }
        std::vector<int> codes;
        outputs.clear();
        errors.clear();
        for (const auto &process : running) {
            process->waitForFinished(120000);
            codes.push_back(process->exitStatus() == QProcess::NormalExit ? process->exitCode()
                                                                          : -1);
            outputs.push_back(QString::fromUtf8(process->readAllStandardOutput()));
            errors.push_back(QString::fromUtf8(process->readAllStandardError()));
        }
        return codes;
    }

    qint64 count(const QString &statement)
    {
        return database.queryInteger(statement, {}).value_or(-1);
    }

    static constexpr int kSize = 3000;
    std::vector<QString> outputs; // of the commands run together last, in their order
    std::vector<QString> errors;
};

// Eight backups within one second once found the same free name and most
// of them failed with nothing but "备份数据库失败".
TEST_F(Races, BackupsStartedTogetherEachMakeTheirOwn)
{
    const QList<QStringList> commands(8, QStringList{u"backup"_s});
    const std::vector<int> codes = together(commands);
    QSet<QString> made;
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], 0) << i << ' ' << errors[i].toStdString();
        made.insert(outputs[i].trimmed());
    }
    EXPECT_EQ(made.size(), 8);
    const QStringList listed = QDir(folder.path()).entryList({u"数据库*年*.sdb"_s}, QDir::Files);
    EXPECT_EQ(listed.size(), 8);
    for (const QString &path : std::as_const(made))
        EXPECT_TRUE(listed.contains(QFileInfo(path).fileName())) << path.toStdString();
    EXPECT_TRUE(
        QDir(folder.path()).entryList({u".*.tmp*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Races, RulesHoldWhenSeveralProgramsWriteAtOnce)
{
    for (int round = 0; round < 2; ++round) {
        const QString card = u"NEW"_s + QString::number(round);
        const QString number = u"DUP"_s + QString::number(round);
        QList<QStringList> commands;
        for (int i = 0; i < 4; ++i) {
            commands << QStringList{u"edit-reader"_s, u"R"_s + QString::number(20 + 4 * round + i),
                                    u"--card"_s, card};
            commands << QStringList{u"add-book"_s, u"--number"_s, number};
        }
        for (int i = 0; i < 4; ++i)
            commands << QStringList{u"stocktake"_s, u"start"_s};
        together(commands);
        SCOPED_TRACE(round);
        EXPECT_EQ(count(u"select count(*) from 读者数据 where 借书证号='"_s + card + u"'"_s), 1);
        EXPECT_EQ(count(u"select count(*) from 图书数据 where 图书编号='"_s + number + u"'"_s), 1);
        EXPECT_EQ(count(u"select count(*) from 盘点记录 where 状态='进行中'"_s), 1);

        // A scan racing the finish that marks the missing books lost: a
        // scanned book is never left lost.
        const QString scanned = u"B"_s + QString::number(100 + round);
        together({{u"stocktake"_s, u"scan"_s, scanned},
                  {u"stocktake"_s, u"finish"_s, u"--mark-lost"_s}});
        EXPECT_EQ(count(u"select count(*) from 盘点记录 where 状态='进行中'"_s), 0);
        const bool inFinished =
            count(u"select count(*) from 盘点扫描 where 图书编号='"_s + scanned + u"'"_s) > 0;
        const bool lost =
            count(u"select count(*) from 图书状态 where 图书编号='"_s + scanned + u"'"_s) > 0;
        EXPECT_FALSE(inFinished && lost) << scanned.toStdString();
        ASSERT_TRUE(database.execute(u"delete from 图书状态"_s));
    }

    // A graduate who borrows while the graduates are deleted keeps both the
    // record and the book.
    const std::vector<int> codes = together(
        {{u"promote"_s, u"--apply"_s, u"--delete-graduates"_s}, {u"lend"_s, u"R1"_s, u"B1"_s}});
    // The promotion may fail at its backup while the lending commits (said
    // so, exit 3); when it ran, every class moved on once.
    if (codes[0] == 0) {
        EXPECT_EQ(count(u"select count(*) from 读者数据 where 班别 like '六年级%'"_s), kSize - 10);
    } else {
        EXPECT_EQ(codes[0], 3);
        EXPECT_EQ(count(u"select count(*) from 读者数据 where 班别 like '六年级%'"_s), 0);
    }
    EXPECT_EQ(count(u"select count(*) from 借出数据 where 借书证号<>'0' and 借书证号 not in "
                    "(select 借书证号 from 读者数据)"_s),
              0);
    if (codes[1] == 0) {
        EXPECT_EQ(count(u"select count(*) from 读者数据 where 借书证号='R1'"_s), 1);
    }
}

} // namespace
