// A restore started while other programs lend: a lending that was
// acknowledged (exit 0) is never lost, it is either in the library that is
// left or in the backup the restore made of the library it replaced.
#include "maintenance/backups.h"
#include "store/database.h"
#include "support/libraryfixture.h"

#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

constexpr int kChunks = 4;

class RestoreRace : public test::LibraryFixture, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Large enough that the restore's own copying takes a while.
        ASSERT_TRUE(database.beginTransaction());
        for (int i = 1; i <= kSize; ++i) {
            addReader(u"五年级1班"_s, u"读者"_s + QString::number(i), u"R"_s + QString::number(i));
            addBook(u"B"_s + QString::number(i), u"书"_s + QString::number(i));
        }
        ASSERT_TRUE(database.commitTransaction());
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(LIBRARY_PROGRAM),
                       QStringList{u"--data"_s, folder.path(), u"--date"_s, u"2016-03-21"_s}
                           + arguments);
        return process;
    }

    static int finish(QProcess &process)
    {
        process.waitForFinished(120000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    static bool holdsLoan(const QString &path, const QString &book, const QString &card)
    {
        Database file;
        return file.openReadOnly(path)
            && file.queryInteger(u"select count(*) from 借出数据 where 图书编号=? and 借书证号=?"_s,
                                 {book, card})
                   .value_or(0)
            > 0;
    }

    static constexpr int kSize = 2000;
    // Forty rounds in all, run as four tests of ten so that ctest runs them
    // side by side and each stays within its time limit.
    static constexpr int kRounds = 10;
    static constexpr int kLenders = 4;
};

TEST_P(RestoreRace, EveryAcknowledgedLendingSurvivesARestore)
{
    const QString empty = makeBackup(session, clock); // no book out
    ASSERT_FALSE(empty.isEmpty());
    session.close();

    int acknowledged = 0;
    int restored = 0;
    for (int round = GetParam() * kRounds; round < (GetParam() + 1) * kRounds; ++round) {
        SCOPED_TRACE(round);
        const QStringList backupsBefore = listBackups(folder.path());
        auto restore = start({u"restore"_s, empty});
        // The lendings come at moments spread over the restore's own work.
        std::vector<std::unique_ptr<QProcess>> lenders;
        QList<std::pair<QString, QString>> loans;
        for (int i = 0; i < kLenders; ++i) {
            QThread::msleep(40 + 30 * ((round + i) % 5));
            const int n = round * kLenders + i + 1;
            loans.append({u"B"_s + QString::number(n), u"R"_s + QString::number(n)});
            lenders.push_back(start({u"lend"_s, loans.back().second, loans.back().first}));
        }
        const int restoreCode = finish(*restore);
        restored += restoreCode == 0 ? 1 : 0;

        QStringList safety = listBackups(folder.path());
        for (const QString &path : backupsBefore)
            safety.removeAll(path);
        EXPECT_LE(safety.size(), 1);
        for (int i = 0; i < kLenders; ++i) {
            if (finish(*lenders[i]) != 0)
                continue;
            ++acknowledged;
            const auto &[book, card] = loans[i];
            const bool kept = holdsLoan(test::databaseFile(), book, card)
                || (!safety.isEmpty() && holdsLoan(safety.first(), book, card));
            EXPECT_TRUE(kept) << book.toStdString() << " lent to " << card.toStdString()
                              << " was acknowledged but is lost; the restore exited " << restoreCode
                              << ": " << restore->readAllStandardError().toStdString();
        }
    }
    // The race was run, not skipped: restores and lendings both went through.
    EXPECT_GT(restored, 0);
    EXPECT_GT(acknowledged, 0);
}

INSTANTIATE_TEST_SUITE_P(FortyRounds, RestoreRace, testing::Range(0, kChunks));

} // namespace
