// The window and commands on one library at the same time: the window's
// lendings and returns run in this process, the commands as the built
// program in child processes, all on one file.
#include "circulation/circulation.h"
#include "circulation/loanstrings.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/recordset.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <QCoreApplication>
#include <QHash>
#include <QMultiHash>
#include <QProcess>
#include <QThread>

#include <memory>
#include <random>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class TwoPrograms : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        for (int i = 1; i <= kReaders; ++i)
            addReader(u"初一(1)班"_s, u"读者"_s + QString::number(i), card(i));
        for (int i = 1; i <= kBooks; ++i)
            addBook(book(i), u"书"_s + QString::number(i));
    }

    static QString card(int i) { return u"R"_s + QString::number(i); }
    static QString book(int i) { return u"B%1"_s.arg(i, 2, 10, QChar(u'0')); }

    std::unique_ptr<QProcess> startCommand(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(LIBRARY_PROGRAM),
                       QStringList{u"--data"_s, folder.path(), u"--date"_s, u"2016-03-21"_s}
                           + arguments);
        return process;
    }

    static constexpr int kReaders = 3;
    static constexpr int kBooks = 8;
    static constexpr int kRounds = 60;
};

// Every open 借出数据 row is in its reader's loan strings once and in no
// other reader's; every item of every reader's strings is an open row
// naming that reader.
void expectLoansAgree(Database &database)
{
    RecordSet lent(database);
    ASSERT_TRUE(lent.query(u"select * from "_s + kLentTable));
    QHash<QString, QString> holderOf;
    while (lent.step()) {
        const QString bookNumber = lent.readColumn(0);
        const QString cardNumber = lent.readColumn(1);
        EXPECT_FALSE(holderOf.contains(bookNumber)) << "two rows: " << bookNumber.toStdString();
        if (cardNumber != kNoLoansMarker)
            holderOf.insert(bookNumber, cardNumber);
    }
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    ASSERT_TRUE(readers);
    QMultiHash<QString, QString> listedBy; // book → every reader listing it
    for (const ReaderRecord &reader : *readers) {
        for (const QString &item : loanItems(reader.bookNumbers)) {
            if (item == kNoLoansMarker)
                continue;
            listedBy.insert(item, reader.cardNumber);
            EXPECT_EQ(holderOf.value(item), reader.cardNumber)
                << reader.cardNumber.toStdString() << " lists " << item.toStdString();
        }
    }
    for (auto open = holderOf.cbegin(); open != holderOf.cend(); ++open)
        EXPECT_EQ(listedBy.values(open.key()), QStringList{open.value()})
            << open.key().toStdString() << " is out to " << open.value().toStdString();
}

TEST_F(TwoPrograms, RandomLendingsAndReturnsOfWindowAndCommandsLeaveEveryLoanInItsReadersList)
{
    KeptCirculationView view;
    Circulation window(database, dialogs, clock, view);
    std::mt19937 random(20);
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(1, count)(random);
    };

    int commandsDone = 0, windowLendings = 0, windowReturns = 0;
    QString lastRefusal; // told when no command went through
    std::vector<std::unique_ptr<QProcess>> running;
    for (int round = 0; round < kRounds || !running.empty(); ++round) {
        // Two commands at a time, each a random lending or return.
        while (round < kRounds && running.size() < 2) {
            const QString verb = pick(3) != 1 ? u"lend"_s : u"return"_s;
            running.push_back(startCommand({verb, card(pick(kReaders)), book(pick(kBooks))}));
        }
        // The librarian looks at a reader's loans, then acts a moment later.
        const QString cardNumber = card(pick(kReaders));
        window.showReaderLoans(cardNumber);
        QThread::msleep(unsigned(pick(80)));
        if (!window.shownRows().isEmpty() && pick(3) != 1) {
            window.returnSelected(cardNumber, pick(int(window.shownRows().size())) - 1);
            windowReturns += window.lastOutcome() == CirculationOutcome::Done;
        } else {
            window.lend(cardNumber, book(pick(kBooks)));
            windowLendings += window.lastOutcome() == CirculationOutcome::Done;
        }
        EXPECT_NE(window.lastOutcome(), CirculationOutcome::Failed)
            << window.lastMessage().toStdString();
        EXPECT_FALSE(database.inTransaction());

        for (auto i = qsizetype(running.size()) - 1; i >= 0; --i) {
            QProcess &process = *running[size_t(i)];
            if (round >= kRounds)
                process.waitForFinished(60000);
            else if (!process.waitForFinished(0) && process.state() != QProcess::NotRunning)
                continue;
            ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
            // 0 done, 1 refused by a rule (the book is out, not this
            // reader's); never a data fault or a busy library.
            EXPECT_LE(process.exitCode(), 1) << process.readAllStandardError().toStdString();
            commandsDone += process.exitCode() == 0;
            if (process.exitCode() != 0)
                lastRefusal = QString::fromUtf8(process.readAllStandardError());
            running.erase(running.begin() + i);
        }
    }
    // The race was run, not skipped: both sides lent and returned.
    EXPECT_GT(commandsDone, 0) << "the last refusal: " << lastRefusal.toStdString();
    EXPECT_GT(windowLendings, 0);
    EXPECT_GT(windowReturns, 0);
    expectLoansAgree(database);
}

} // namespace
