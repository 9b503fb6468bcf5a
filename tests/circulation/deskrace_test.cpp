// Eight desks lending and returning at once over a few books and readers:
// whatever the timing, no book is out twice, no reader holds more than the
// limit, and every reader's loan string lists exactly their open loans.
#include "circulation/circulation.h"
#include "circulation/lendingrules.h"
#include "store/recordset.h"
#include "support/libraryfixture.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

constexpr int kDesks = 8;
constexpr int kActionsPerDesk = 125; // 1,000 in all
constexpr int kLimit = 2;

class DeskRace : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        for (int i = 1; i <= 4; ++i)
            addReader(u"初一(1)班"_s, u"读者"_s + QString::number(i), u"R"_s + QString::number(i));
        for (int i = 1; i <= 5; ++i)
            addBook(u"B"_s + QString::number(i), u"书"_s + QString::number(i));
        ASSERT_TRUE(saveLendingRules(database, LendingRules{14, kLimit, true}));
    }

    // One desk in a process of its own: its own connection, its own turns.
    [[noreturn]] void runDesk(int desk)
    {
        Database own;
        const bool opened = openAnotherDesk(own);
        test::ScriptedDialogs quiet;
        KeptCirculationView view;
        Circulation circulation(own, quiet, clock, view);
        QRandomGenerator random(quint32(desk + 1));
        for (int i = 0; opened && i < kActionsPerDesk; ++i) {
            const QString card = u"R"_s + QString::number(random.bounded(1, 5));
            const QString book = u"B"_s + QString::number(random.bounded(1, 6));
            circulation.lend(card, book);
            if (circulation.lastOutcome() != CirculationOutcome::Done)
                circulation.returnFrom(card, book);
        }
        own.close();
        _exit(opened ? 0 : 1);
    }
};

TEST_F(DeskRace, EightDesksNeverBreakTheLoanRules)
{
    session.close(); // a connection is never carried into a child
    std::vector<pid_t> desks;
    for (int desk = 0; desk < kDesks; ++desk) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            runDesk(desk);
        desks.push_back(child);
    }
    for (const pid_t child : desks) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(session.openLibrary(), QStringList());

    QHash<QString, QSet<QString>> outTo; // card -> books, from 借出数据
    QHash<QString, int> openLoans; // book -> open rows
    RecordSet lent(database);
    ASSERT_TRUE(lent.query(u"select 图书编号, 借书证号 from 借出数据 order by rowid"_s));
    while (lent.step()) {
        if (lent.readColumn(1) == u"0"_s)
            continue;
        ++openLoans[lent.readColumn(0)];
        outTo[lent.readColumn(1)].insert(lent.readColumn(0));
    }
    for (auto it = openLoans.cbegin(); it != openLoans.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    RecordSet readers(database);
    ASSERT_TRUE(readers.query(u"select 借书证号, 图书编号串 from 读者数据 order by rowid"_s));
    int readersSeen = 0;
    while (readers.step()) {
        ++readersSeen;
        const QString card = readers.readColumn(0);
        const QString numbers = readers.readColumn(1);
        QSet<QString> listed;
        if (numbers != u"0"_s) {
            for (const QString &number : numbers.split(u'|', Qt::SkipEmptyParts))
                listed.insert(number);
        }
        EXPECT_LE(listed.size(), kLimit) << card.toStdString();
        EXPECT_EQ(listed, outTo.value(card)) << card.toStdString() << " " << numbers.toStdString();
    }
    EXPECT_EQ(readersSeen, 4);
    // The desks did lend: the race ran over real loans, not refusals only.
    EXPECT_GT(database.queryInteger(u"select count(*) from 借阅报表"_s).value_or(0), 50);
}

} // namespace
} // namespace songtao
