// The books a stock-taking found on the shelf while the records have them
// out go back in one write: the outcome must be the counter's return of
// each in turn, over loan strings as other programs and earlier versions
// left them, and a failing disk must leave every one of them out.
#include "circulation/circulation.h"
#include "stocktake/stocktaking.h"
#include "support/libraryfixture.h"
#include "support/powercutvfs.h"
#include "support/tempfolder.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::PowerCutVfs;

namespace {

class FoundLoansTest : public test::LibraryFixture
{
protected:
    static void SetUpTestSuite() { PowerCutVfs::install(); }

    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Each case starts again from a copy of the seeded file.
        SKIP_ON_SERVER();
        for (const QString &number :
             {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s, u"A5"_s, u"A6"_s, u"E1"_s, u"X1"_s})
            addBook(number, u"书"_s + number);
        addReader(u"一班"_s, u"甲"_s, u"R1"_s);
        addReader(u"一班"_s, u"乙"_s, u"R2"_s);
        addReader(u"二班"_s, u"丙"_s, u"R4"_s);
        // R1 has three out, one of which stays missing; R2 two, with a
        // second row of its card that an old import left behind.
        for (const auto &[card, book] : {std::pair{u"R1"_s, u"A1"_s},
                                         {u"R1"_s, u"A2"_s},
                                         {u"R1"_s, u"A3"_s},
                                         {u"R2"_s, u"A4"_s}}) {
            lend(card, book);
            clock.advanceSeconds(86400);
        }
        lend(u"R2"_s, u"A5"_s);
        addReader(u"一班"_s, u"乙"_s, u"R2"_s, u"Z9|"_s, u"2015年1月1日|"_s, u"旧|"_s);
        // R3's strings as another program wrote them: the book twice, the
        // titles short of an item, no "|" at the end; and two open report
        // rows of that book.
        addReader(u"二班"_s, u"戊"_s, u"R3"_s, u"B0|A6|A6"_s, u"2016年3月1日|2016年3月2日|"_s,
                  u"零|"_s);
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A6','R3')"_s));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(database.execute(
                u"insert into 借阅报表 values('2016','A6','书A6','二班 戊','2016年3月2日','')"_s));
        // Out by 借出数据 alone: R4's list lacks it; X1's holder is gone.
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('E1','R4')"_s));
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('X1','GONE')"_s));

        Stocktaking stocktaking(database, clock);
        ASSERT_EQ(stocktaking.start({}), StocktakeOutcome::Done);
        for (const QString &code :
             {u"A1"_s, u"A3"_s, u"A4"_s, u"A5"_s, u"A6"_s, u"E1"_s, u"X1"_s}) {
            ScanOutcome outcome;
            ASSERT_EQ(stocktaking.scan(code, outcome), StocktakeOutcome::Done);
            ASSERT_EQ(outcome.kind, StockScanKind::LentFound) << code.toStdString();
        }
        clock.advanceSeconds(3 * 86400); // returned on another day than any lending
        session.close();
        seed = test::readFileBytes(test::databaseFile());
        ASSERT_FALSE(seed.isEmpty());
        ASSERT_EQ(session.openLibrary(), QStringList());
    }

    void lend(const QString &card, const QString &book)
    {
        KeptCirculationView view;
        Circulation circulation(database, dialogs, clock, view);
        circulation.lend(card, book);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done)
            << circulation.lastMessage().toStdString();
    }

    // The library back as it was when the scans were done.
    void reseed()
    {
        session.close();
        ASSERT_TRUE(test::writeFileBytes(test::databaseFile(), seed));
        ASSERT_EQ(session.openLibrary(), QStringList());
    }

    // Every table with all its rows, read afresh from the file.
    QStringList contents()
    {
        session.close();
        EXPECT_EQ(session.openLibrary(), QStringList());
        QStringList dump;
        for (const QString &table : database.tableNames().value_or(QStringList{u"unreadable"_s}))
            dump << u"table "_s + table << tableRows(u'"' + table + u'"');
        return dump;
    }

    QByteArray seed;
};

TEST_F(FoundLoansTest, AllAtOnceLeavesWhatTheCounterReturningEachInTurnLeaves)
{
    const QStringList books{u"A1"_s, u"A3"_s, u"A4"_s, u"A5"_s, u"A6"_s, u"E1"_s, u"X1"_s};
    {
        Stocktaking stocktaking(database, clock);
        const std::optional<QList<FoundLoan>> loans = stocktaking.foundLoans();
        ASSERT_TRUE(loans);
        QStringList found;
        for (const FoundLoan &loan : *loans)
            found << loan.bookNumber + u' ' + loan.readerName;
        EXPECT_EQ(found,
                  (QStringList{u"A1 一班 甲"_s, u"A3 一班 甲"_s, u"A4 一班 乙"_s, u"A5 一班 乙"_s,
                               u"A6 二班 戊"_s, u"E1 二班 丙"_s, u"X1 "_s}));
        KeptCirculationView view;
        Circulation circulation(database, dialogs, clock, view);
        for (const FoundLoan &loan : *loans) {
            QString holder;
            EXPECT_EQ(circulation.returnBook(loan.bookNumber, holder), CirculationOutcome::Done)
                << loan.bookNumber.toStdString();
        }
    }
    const QStringList oneByOne = contents();

    reseed();
    Stocktaking stocktaking(database, clock);
    QList<FoundLoan> returned;
    ASSERT_EQ(stocktaking.returnFoundLoans(returned), StocktakeOutcome::Done)
        << stocktaking.lastMessage().toStdString();
    QStringList numbers;
    for (const FoundLoan &loan : std::as_const(returned))
        numbers << loan.bookNumber;
    EXPECT_EQ(numbers, books);
    EXPECT_EQ(stocktaking.lastMessage(), u"已归还 7 册借出但在架的图书"_s);
    const QStringList allAtOnce = contents();
    EXPECT_EQ(allAtOnce, oneByOne);

    // What the fixture is there to show, spelled out.
    EXPECT_EQ(tableRows(u"读者数据"_s),
              (QStringList{u"一班|甲|R1|A2||2016年3月22日||书A2|"_s, u"一班|乙|R2|0|0|0"_s,
                           u"二班|丙|R4|0|0|0"_s, u"一班|乙|R2|0|0|0"_s,
                           u"二班|戊|R3|B0|A6||2016年3月1日|||零||"_s}));
    EXPECT_EQ(tableRows(u"借出数据"_s),
              (QStringList{u"A1|0"_s, u"A2|R1"_s, u"A3|0"_s, u"A4|0"_s, u"A5|0"_s, u"A6|0"_s,
                           u"E1|0"_s, u"X1|0"_s}));
    EXPECT_EQ(tableRows(u"借出期限"_s).size(), 1); // A2's alone
    for (const QString &row : tableRows(u"借阅报表"_s))
        EXPECT_EQ(row.endsWith(u"|2016年3月28日"_s), !row.contains(u"|A2|"_s)) << row.toStdString();
}

TEST_F(FoundLoansTest, AFailingWriteLeavesEveryLoanOut)
{
    const QStringList before = contents();
    int calls = 0;
    {
        Stocktaking stocktaking(database, clock);
        QList<FoundLoan> returned;
        PowerCutVfs::startInjecting(folder.path(), 0, PowerCutVfs::Fault::IoError);
        ASSERT_EQ(stocktaking.returnFoundLoans(returned), StocktakeOutcome::Done);
        calls = PowerCutVfs::stopInjecting(nullptr);
    }
    ASSERT_GT(calls, 0);
    for (int nth = 1; nth <= calls; ++nth) {
        for (const PowerCutVfs::Fault fault :
             {PowerCutVfs::Fault::IoError, PowerCutVfs::Fault::DiskFull}) {
            const std::string where = "call " + std::to_string(nth)
                + (fault == PowerCutVfs::Fault::DiskFull ? " (disk full)" : " (I/O)");
            reseed();
            Stocktaking stocktaking(database, clock);
            QList<FoundLoan> returned;
            bool hit = false;
            PowerCutVfs::startInjecting(folder.path(), nth, fault);
            const StocktakeOutcome outcome = stocktaking.returnFoundLoans(returned);
            PowerCutVfs::stopInjecting(&hit);
            ASSERT_TRUE(hit) << where;
            EXPECT_EQ(outcome, StocktakeOutcome::Failed) << where;
            EXPECT_TRUE(returned.isEmpty()) << where;
            EXPECT_FALSE(database.inTransaction()) << where;
            EXPECT_EQ(contents(), before) << where;
        }
    }
}

} // namespace
