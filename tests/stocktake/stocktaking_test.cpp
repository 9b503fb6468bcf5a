// Stock-taking over a small library with one book of every case planted:
// on the shelf, missing, lent but found, on another shelf, a code that is no
// book (and a barcode two copies share), a book scanned twice.
#include "catalogue/titleindex.h"
#include "circulation/circulation.h"
#include "stocktake/reportexport.h"
#include "stocktake/stocktaking.h"
#include "store/bookstatustable.h"
#include "store/lenttable.h"
#include "store/stocktakestable.h"
#include "support/libraryfixture.h"
#include "support/tempfolder.h"
#include "workbook/biffwriter.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class StocktakeTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A1"_s, u"在架一"_s, u"9001"_s, {}, u"A架"_s);
        addBook(u"A2"_s, u"在架二"_s, {}, {}, u"A架"_s);
        addBook(u"A3"_s, u"不见了"_s, {}, {}, u"A架"_s);
        addBook(u"A4"_s, u"借出却在架"_s, {}, {}, u"A架"_s);
        addBook(u"A5"_s, u"借出未见"_s, {}, {}, u"A架"_s);
        addBook(u"B1"_s, u"放错架"_s, {}, {}, u"B架"_s);
        addBook(u"B2"_s, u"B架的书"_s, {}, {}, u"B架"_s);
        addBook(u"C1"_s, u"同码甲"_s, u"7777"_s, {}, u"A架"_s);
        addBook(u"C2"_s, u"同码乙"_s, u"7777"_s, {}, u"A架"_s);
        addReader(u"初一(3)班"_s, u"张三"_s, u"R1"_s);
        lend(u"R1"_s, u"A4"_s);
        lend(u"R1"_s, u"A5"_s);
    }

    void lend(const QString &card, const QString &book)
    {
        KeptCirculationView view;
        Circulation circulation(database, dialogs, clock, view);
        circulation.lend(card, book);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done)
            << circulation.lastMessage().toStdString();
    }

    // Every planted case, scanned as the librarian would on shelf A.
    QList<StockScanKind> scanPlanted(Stocktaking &stocktaking)
    {
        QList<StockScanKind> kinds;
        for (const QString &code :
             {u"9001"_s, u"A2"_s, u"A4"_s, u"B1"_s, u" X999 "_s, u"A2"_s, u"7777"_s, u"C1"_s}) {
            ScanOutcome outcome;
            EXPECT_EQ(stocktaking.scan(code, outcome), StocktakeOutcome::Done)
                << stocktaking.lastMessage().toStdString();
            kinds << outcome.kind;
        }
        return kinds;
    }

    static QStringList lines(const StocktakeReport &report)
    {
        QStringList texts;
        for (const ReportLine &line : report.lines)
            texts << reportKindText(line.kind) + u' ' + line.bookNumber;
        return texts;
    }
};

TEST_F(StocktakeTest, PlantedCasesGiveExactlyTheExpectedListsAndSurviveAReopening)
{
    const QByteArray untouched = [&] {
        QFile file(session.databasePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        // Looking costs nothing: no stock-taking, no new table, the file as it was.
        Stocktaking stocktaking(database, clock);
        ASSERT_TRUE(stocktaking.refresh());
        EXPECT_FALSE(stocktaking.isOpen());
        EXPECT_FALSE(stocktaking.report());
        ScanOutcome outcome;
        EXPECT_EQ(stocktaking.scan(u"A1"_s, outcome), StocktakeOutcome::Refused);
        if (!database.isServer()) {
            QFile file(session.databasePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), untouched);
        }
    }

    Stocktaking stocktaking(database, clock);
    EXPECT_EQ(stocktaking.start({u"没有的架"_s}), StocktakeOutcome::Refused);
    ASSERT_EQ(stocktaking.start({u"A架"_s}), StocktakeOutcome::Done)
        << stocktaking.lastMessage().toStdString();
    EXPECT_EQ(stocktaking.expectedCount(), 5); // A1 A2 A3 C1 C2; A4 and A5 are out
    EXPECT_EQ(stocktaking.start({}), StocktakeOutcome::Refused); // one at a time

    EXPECT_EQ(
        scanPlanted(stocktaking),
        (QList<StockScanKind>{StockScanKind::Found, StockScanKind::Found, StockScanKind::LentFound,
                              StockScanKind::OtherShelf, StockScanKind::Unknown,
                              StockScanKind::Twice, StockScanKind::Unknown, StockScanKind::Found}));
    EXPECT_EQ(stocktaking.foundCount(), 3);
    ScanOutcome empty;
    EXPECT_EQ(stocktaking.scan(u"  "_s, empty), StocktakeOutcome::Refused);

    const QStringList expected{u"未找到 A3"_s,     u"未找到 C2"_s,     u"借出但在架 A4"_s,
                               u"非本架图书 B1"_s, u"未知条码 X999"_s, u"未知条码 7777"_s,
                               u"重复扫描 A2"_s};
    const std::optional<StocktakeReport> report = stocktaking.report();
    ASSERT_TRUE(report);
    EXPECT_EQ(lines(*report), expected);
    EXPECT_EQ(report->expected, 5);
    EXPECT_EQ(report->found, 3);
    EXPECT_EQ(report->scans, 8);
    EXPECT_EQ(report->lines.at(2).cardNumber, u"R1"_s);
    EXPECT_EQ(report->lines.at(6).times, 2);

    // Closed and opened again, as after a power cut or the next day.
    session.close();
    ASSERT_EQ(session.openLibrary(), QStringList());
    Stocktaking resumed(database, clock);
    const std::optional<StocktakeReport> again = resumed.report();
    ASSERT_TRUE(again);
    EXPECT_EQ(lines(*again), expected);
    EXPECT_EQ(resumed.foundCount(), 3);
    ScanOutcome outcome;
    ASSERT_EQ(resumed.scan(u"A3"_s, outcome), StocktakeOutcome::Done);
    EXPECT_EQ(outcome.kind, StockScanKind::Found);
    EXPECT_EQ(resumed.scan(u"9001"_s, outcome), StocktakeOutcome::Done);
    EXPECT_EQ(outcome.kind, StockScanKind::Twice); // a barcode and its book's number are one book
}

TEST_F(StocktakeTest, ChangesMadeElsewhereDuringTheStocktakeAreSeen)
{
    Stocktaking stocktaking(database, clock);
    ASSERT_EQ(stocktaking.start({u"A架"_s}), StocktakeOutcome::Done);
    scanPlanted(stocktaking);
    // A missing book lent at the counter is no longer missing; a book entered
    // with the unknown code's number is that code's book from now on; a book
    // found on the shelf and lent since is a loan of today, never one that
    // finishing would return.
    lend(u"R1"_s, u"A3"_s);
    lend(u"R1"_s, u"A1"_s);
    addBook(u"X999"_s, u"新书"_s, {}, {}, u"A架"_s);
    const std::optional<StocktakeReport> report = stocktaking.report();
    ASSERT_TRUE(report);
    EXPECT_EQ(lines(*report),
              (QStringList{u"未找到 C2"_s, u"借出但在架 A4"_s, u"非本架图书 B1"_s,
                           u"未知条码 7777"_s, u"重复扫描 A2"_s}));
    const std::optional<QList<FoundLoan>> loans = stocktaking.foundLoans();
    ASSERT_TRUE(loans);
    ASSERT_EQ(loans->size(), 1);
    EXPECT_EQ(loans->at(0).bookNumber, u"A4"_s);
}

TEST_F(StocktakeTest, FinishingMarksMissingBooksLostUntilScannedOrReturned)
{
    Stocktaking stocktaking(database, clock);
    ASSERT_EQ(stocktaking.start({u"A架"_s}), StocktakeOutcome::Done);
    scanPlanted(stocktaking);

    const std::optional<QList<FoundLoan>> loans = stocktaking.foundLoans();
    ASSERT_TRUE(loans);
    ASSERT_EQ(loans->size(), 1);
    EXPECT_EQ(loans->at(0).readerName, u"初一(3)班 张三"_s);
    QList<FoundLoan> returned;
    ASSERT_EQ(stocktaking.returnFoundLoans(returned), StocktakeOutcome::Done)
        << stocktaking.lastMessage().toStdString();
    ASSERT_EQ(returned.size(), 1);
    std::optional<LentRecord> a4, a5;
    ASSERT_TRUE(LentTable(database).find(u"A4"_s, a4) && LentTable(database).find(u"A5"_s, a5));
    EXPECT_FALSE(a4->isOut()); // back on the shelf, through the counter's own return
    EXPECT_TRUE(a5->isOut()); // not found: still out
    EXPECT_EQ(tableRows(u"读者数据"_s).constFirst(),
              u"初一(3)班|张三|R1|A5||2016年3月21日||借出未见|"_s);

    int marked = 0;
    ASSERT_EQ(stocktaking.finish(true, marked), StocktakeOutcome::Done);
    EXPECT_EQ(marked, 2);
    EXPECT_FALSE(stocktaking.isOpen());
    BookStatusTable statuses(database);
    EXPECT_EQ(statuses.isLost(u"A3"_s), true);
    EXPECT_EQ(statuses.isLost(u"C2"_s), true);
    EXPECT_EQ(statuses.isLost(u"A1"_s), false);

    // Lost: shown so in the title search, refused at the counter.
    std::shared_ptr<const TitleIndex> index = TitleIndex::read(database);
    ASSERT_TRUE(index);
    const std::vector<int> hits = index->matchTitle(u"不见了"_s);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(index->whereabouts(hits[0]).stateText(), u"丢失"_s);
    KeptCirculationView view;
    Circulation circulation(database, dialogs, clock, view);
    circulation.lend(u"R1"_s, u"A3"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Refused);
    EXPECT_EQ(circulation.lastMessage(), kLostBookText);

    // Found in the next stock-taking, or brought back at the counter.
    ASSERT_EQ(stocktaking.start({}), StocktakeOutcome::Done);
    EXPECT_EQ(stocktaking.expectedCount(), 6); // nine books, one out, two lost
    ScanOutcome outcome;
    ASSERT_EQ(stocktaking.scan(u"A3"_s, outcome), StocktakeOutcome::Done);
    EXPECT_EQ(outcome.kind, StockScanKind::Found);
    EXPECT_TRUE(outcome.lostUndone);
    EXPECT_EQ(statuses.isLost(u"A3"_s), false);
    EXPECT_EQ(stocktaking.foundCount(), 1);
    EXPECT_EQ(stocktaking.expectedCount(), 7);
    QString holder;
    EXPECT_EQ(circulation.returnBook(u"C2"_s, holder), CirculationOutcome::Done);
    EXPECT_EQ(statuses.isLost(u"C2"_s), false);
    circulation.lend(u"R1"_s, u"A3"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);

    ASSERT_EQ(stocktaking.abandon(), StocktakeOutcome::Done);
    EXPECT_EQ(stocktaking.abandon(), StocktakeOutcome::Refused);
    EXPECT_EQ(stocktaking.scan(u"A1"_s, outcome), StocktakeOutcome::Refused);
    std::optional<StocktakeRecord> open;
    ASSERT_TRUE(StocktakesTable(database).findOpen(open));
    EXPECT_FALSE(open);
}

TEST_F(StocktakeTest, FinishingWithoutMarkingLeavesNoStatusTable)
{
    SKIP_ON_SERVER();
    Stocktaking stocktaking(database, clock);
    ASSERT_EQ(stocktaking.start({}), StocktakeOutcome::Done);
    int marked = -1;
    ASSERT_EQ(stocktaking.finish(false, marked), StocktakeOutcome::Done);
    EXPECT_EQ(marked, 0);
    EXPECT_FALSE(database.tableExists(kBookStatusTable));
    EXPECT_EQ(stocktaking.finish(false, marked), StocktakeOutcome::Refused);
}

} // namespace

namespace {

TEST_F(StocktakeTest, TheBooksWithoutAShelfAreAShelfOfTheirOwnAcrossAReopening)
{
    addBook(u"N1"_s, u"无架书"_s);
    {
        Stocktaking stocktaking(database, clock);
        ASSERT_EQ(stocktaking.start({QString()}), StocktakeOutcome::Done);
    }
    session.close();
    ASSERT_EQ(session.openLibrary(), QStringList());
    Stocktaking stocktaking(database, clock);
    ASSERT_TRUE(stocktaking.refresh());
    ASSERT_TRUE(stocktaking.isOpen());
    EXPECT_EQ(stocktaking.current()->shelves, QStringList{QString()});
    EXPECT_EQ(stocktaking.expectedCount(), 1);
    ScanOutcome outcome;
    ASSERT_EQ(stocktaking.scan(u"A1"_s, outcome), StocktakeOutcome::Done);
    EXPECT_EQ(outcome.kind, StockScanKind::OtherShelf);

    // And the whole library stays the whole library.
    ASSERT_EQ(stocktaking.abandon(), StocktakeOutcome::Done);
    ASSERT_EQ(stocktaking.start({}), StocktakeOutcome::Done);
    session.close();
    ASSERT_EQ(session.openLibrary(), QStringList());
    Stocktaking whole(database, clock);
    ASSERT_TRUE(whole.refresh());
    EXPECT_EQ(whole.current()->shelves, QStringList());
    EXPECT_EQ(whole.expectedCount(), 8); // ten books, two out
}

// The report's rows, its counts below them included, must fit an .xls
// sheet; one line more is refused before a file is made, and .xlsx takes it.
TEST(StocktakeReportExport, AnXlsSheetTakesTheReportUpToItsLastRow)
{
    test::TempFolder folder;
    StocktakeReport report;
    // Headings, lines, a blank row, three totals and one count per kind.
    const int fitting = int(xls::kMaxRows) - 1 - 1 - 3 - kReportKindCount;
    for (int i = 0; i < fitting; ++i)
        report.lines.append({ReportKind::Missing, u"B%1"_s.arg(i), u"书"_s, u"A架"_s, {}, 1});
    EXPECT_EQ(exportStocktakeReport(report, folder.file(u"full.xls"_s)), ExportResult::Exported);

    report.lines.append({ReportKind::Missing, u"B"_s, u"书"_s, u"A架"_s, {}, 1});
    const QString path = folder.file(u"over.xls"_s);
    EXPECT_EQ(exportStocktakeReport(report, path), ExportResult::TooManyRowsForXls);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(exportStocktakeReport(report, folder.file(u"over.xlsx"_s)), ExportResult::Exported);
}

} // namespace
