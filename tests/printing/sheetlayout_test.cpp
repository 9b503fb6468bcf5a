/*
 * Checks the label and card sheet geometry and where it gets its data. It covers where each cell
 * falls on A4 for a stock, a start slot and an index, how many pages a run needs, which grids are
 * refused, and how typed book numbers are split. The remaining tests cover how each stock's
 * margins are stored in and read back from the settings table, and how books and reader cards are
 * gathered for printing. The pure layout tests run on plain grids; the settings and source tests
 * use a library fixture with a database.
 */
#include "printing/printsheets.h"
#include "printing/sheetlayout.h"
#include "store/settingstable.h"
#include "support/libraryfixture.h"

#include <QFile>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Fails the calling test when the name is no known stock, yet still returns an empty grid so the
// test can go on.
SheetGrid stockGrid(const QString &name)
{
    const std::optional<LabelStock> stock = labelStock(name);
    EXPECT_TRUE(stock.has_value()) << name.toStdString();
    return stock ? stock->grid : SheetGrid{};
}

// Positions are sums of fractional millimetres, so they are compared within a millionth of a
// millimetre and not exactly.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

TEST(SheetLayout, PlacesEachLabelByStockStartAndIndex)
{
    struct Case
    {
        const char16_t *stock;
        int start;
        int index;
        CellPlace expected; // page, row, column, rect in mm
    };
    // The slot is start plus index, filled row by row. For 3x8, index 2 has x 7.25 + 2 × (63.5 +
    // 2.5) = 139.25, and index 23 has y 12.9 + 7 × 33.9 = 250.2. Start 23 with index 1 is slot 24,
    // the first cell of page 1. For 5x13, start 64 with index 66 is slot 130, two full pages of 65
    // on.
    const Case cases[] = {
        // 63.5 × 33.9 labels, 2.5 mm apart across.
        {u"3x8", 0, 0, {0, 0, 0, {7.25, 12.9, 63.5, 33.9}}},
        {u"3x8", 0, 2, {0, 0, 2, {139.25, 12.9, 63.5, 33.9}}},
        {u"3x8", 0, 3, {0, 1, 0, {7.25, 46.8, 63.5, 33.9}}},
        {u"3x8", 0, 23, {0, 7, 2, {139.25, 250.2, 63.5, 33.9}}},
        {u"3x8", 0, 24, {1, 0, 0, {7.25, 12.9, 63.5, 33.9}}},
        // A partly used sheet: the run starts at its sixth label.
        {u"3x8", 5, 0, {0, 1, 2, {139.25, 46.8, 63.5, 33.9}}},
        {u"3x8", 23, 1, {1, 0, 0, {7.25, 12.9, 63.5, 33.9}}},
        {u"3x10", 0, 29, {0, 9, 2, {140, 267.3, 70, 29.7}}},
        {u"3x10", 29, 30, {1, 9, 2, {140, 267.3, 70, 29.7}}},
        {u"4x10", 39, 0, {0, 9, 3, {153.5, 250.1, 48.5, 25.4}}},
        {u"4x10", 39, 1, {1, 0, 0, {8, 21.5, 48.5, 25.4}}},
        {u"5x13", 0, 64, {0, 12, 4, {167.15, 265.1, 38.1, 21.2}}},
        {u"5x13", 0, 65, {1, 0, 0, {4.75, 10.7, 38.1, 21.2}}},
        {u"5x13", 64, 66, {2, 0, 0, {4.75, 10.7, 38.1, 21.2}}},
    };
    for (const Case &c : cases) {
        const CellPlace place = cellPlace(stockGrid(QString::fromUtf16(c.stock)), c.start, c.index);
        SCOPED_TRACE(QString::fromUtf16(c.stock).toStdString() + " start " + std::to_string(c.start)
                     + " index " + std::to_string(c.index));
        EXPECT_EQ(place.page, c.expected.page);
        EXPECT_EQ(place.row, c.expected.row);
        EXPECT_EQ(place.column, c.expected.column);
        EXPECT_TRUE(near(place.rect.x(), c.expected.rect.x())) << place.rect.x();
        EXPECT_TRUE(near(place.rect.y(), c.expected.rect.y())) << place.rect.y();
        EXPECT_TRUE(near(place.rect.width(), c.expected.rect.width())) << place.rect.width();
        EXPECT_TRUE(near(place.rect.height(), c.expected.rect.height())) << place.rect.height();
    }
}

// The last cell of every grid ends exactly at the right and bottom margins,
// whatever the margins and gaps: the cells share out what they leave.
TEST(SheetLayout, LastCellMeetsTheFarMarginsForAnyAdjustment)
{
    // Both card grids and every stock, each stock also with changed margins and gaps, so the rule
    // is checked beyond the built-in values.
    QList<SheetGrid> grids = {cardGrid(8), cardGrid(10)};
    for (const LabelStock &stock : labelStocks()) {
        grids.append(stock.grid);
        SheetGrid adjusted = stock.grid;
        adjusted.top += 3;
        adjusted.left = 1.5;
        adjusted.right = 9;
        adjusted.columnGap = 3;
        adjusted.rowGap = 1;
        grids.append(adjusted);
    }
    for (const SheetGrid &grid : grids) {
        // Index perPage() - 1 from start 0 is the bottom-right cell of the first page.
        const QRectF last = cellPlace(grid, 0, grid.perPage() - 1).rect;
        EXPECT_TRUE(near(last.right(), kA4Width - grid.right)) << last.right();
        EXPECT_TRUE(near(last.bottom(), kA4Height - grid.bottom)) << last.bottom();
        EXPECT_TRUE(gridProblem(grid).isEmpty()) << gridProblem(grid).toStdString();
    }
    // Ten cards are bank-card sized.
    EXPECT_TRUE(near(cardGrid(10).cellWidth(), 85.6));
    EXPECT_TRUE(near(cardGrid(10).cellHeight(), 54));
    EXPECT_EQ(cardGrid(8).perPage(), 8);
}

TEST(SheetLayout, CountsPagesFromTheStartLabel)
{
    const SheetGrid grid = stockGrid(u"3x8"_s);
    // Pages count from the start slot: start 10 with 62 labels uses slots 10 to 71, 72 slots,
    // three pages of 24; no labels need no pages.
    const int cases[][3] = {
        // start, count, pages
        {0, 0, 0}, {0, 1, 1}, {0, 24, 1}, {0, 25, 2}, {23, 1, 1}, {23, 2, 2}, {10, 62, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pagesNeeded(grid, c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(SheetLayout, RefusesGridsThatCannotHoldALabel)
{
    SheetGrid grid = stockGrid(u"5x13"_s);
    // Changes one field of the 5x13 grid through a member pointer and returns the problem text,
    // which is empty when the grid is accepted.
    const auto with = [&grid](double SheetGrid::*field, double value) {
        SheetGrid changed = grid;
        changed.*field = value;
        return gridProblem(changed);
    };
    EXPECT_FALSE(with(&SheetGrid::top, -1).isEmpty());
    EXPECT_FALSE(with(&SheetGrid::left, 101).isEmpty());
    EXPECT_FALSE(with(&SheetGrid::columnGap, std::nan("")).isEmpty());
    // Cell heights are shared out of the page: twelve gaps of 13 mm leave 9.2 mm per label, which
    // is refused, while 12 mm gaps leave 10.1 mm, which is accepted, so the smallest height
    // allowed lies between the two.
    EXPECT_FALSE(with(&SheetGrid::rowGap, 13).isEmpty()); // labels 9.2 mm high
    EXPECT_TRUE(with(&SheetGrid::rowGap, 12).isEmpty()); // 10.1 mm
    EXPECT_FALSE(with(&SheetGrid::columnGap, 35).isEmpty()); // 12.1 mm wide
    // A 40 mm right margin still leaves labels about 31 mm wide, which is accepted.
    EXPECT_TRUE(with(&SheetGrid::right, 40).isEmpty()); // 31 mm
}

TEST(SheetLayout, SplitsTypedOrScannedBookNumbers)
{
    // Newlines, tabs, ASCII and full-width commas and semicolons and 、 all separate numbers; ends
    // are trimmed but an inner space stays, and the repeated A1 is kept.
    EXPECT_EQ(bookNumbersIn(u"A1\nA2, A3；A4\tA1\r\n\n，A5、 B 6 ;"_s),
              (QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s, u"A1"_s, u"A5"_s, u"B 6"_s}));
    EXPECT_TRUE(bookNumbersIn(u" \n ,"_s).isEmpty());
}

class LabelSettings : public test::LibraryFixture
{ };

TEST_F(LabelSettings, EachStockRemembersItsOwnMarginsAndReadingLeavesTheFileAlone)
{
    // On a file, reading changes not a byte of it.
    QFile file(session.databasePath());
    // A server database has no file to compare, so the byte check runs only on a file database.
    const bool onFile = !database.isServer();
    QByteArray before;
    if (onFile) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        file.close();
    }
    // With nothing saved, the first stock and its own grid are the choice, and reading them does
    // not write them.
    const LabelSheetChoice fresh = readLabelSheetChoice(database);
    EXPECT_EQ(fresh.stock, labelStocks().constFirst().name);
    EXPECT_EQ(fresh.grid, labelStocks().constFirst().grid);
    if (onFile) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }

    SheetGrid wide = stockGrid(u"4x10"_s);
    wide.top = 20;
    wide.left = 7.5;
    ASSERT_TRUE(saveLabelSheetChoice(database, {u"4x10"_s, wide}));
    SheetGrid narrow = stockGrid(u"3x8"_s);
    narrow.columnGap = 3.25;
    ASSERT_TRUE(saveLabelSheetChoice(database, {u"3x8"_s, narrow}));

    // The last saved stock becomes the choice while each stock keeps its own grid; a stock never
    // saved gives its built-in grid.
    EXPECT_EQ(readLabelSheetChoice(database), (LabelSheetChoice{u"3x8"_s, narrow}));
    EXPECT_EQ(rememberedGrid(database, u"4x10"_s), wide);
    EXPECT_EQ(rememberedGrid(database, u"5x13"_s), stockGrid(u"5x13"_s));
}

TEST_F(LabelSettings, RefusesToRememberWhatCannotPrintAndIgnoresHandEditedValues)
{
    SheetGrid tooSmall = stockGrid(u"5x13"_s);
    tooSmall.rowGap = 13;
    EXPECT_FALSE(saveLabelSheetChoice(database, {u"5x13"_s, tooSmall}));
    // A grid of another stock's shape under this stock's name.
    EXPECT_FALSE(saveLabelSheetChoice(database, {u"5x13"_s, stockGrid(u"3x8"_s)}));
    // Both refused saves leave the choice on the default 3x8.
    EXPECT_EQ(readLabelSheetChoice(database).stock, u"3x8"_s);

    SettingsTable settings(database);
    for (const QString &stored :
         {u"1,2,x,4,5,6"_s, u"1,2,3"_s, u"-5,0,0,0,0,0"_s, u"0,0,0,0,40,40"_s}) {
        ASSERT_TRUE(settings.write(u"标签版式"_s, u"5x13"_s));
        ASSERT_TRUE(settings.write(u"标签边距_5x13"_s, stored));
        EXPECT_EQ(readLabelSheetChoice(database),
                  (LabelSheetChoice{u"5x13"_s, stockGrid(u"5x13"_s)}))
            << stored.toStdString();
    }
    ASSERT_TRUE(settings.write(u"标签版式"_s, u"7x7"_s));
    // An unknown stock name falls back to the default stock.
    EXPECT_EQ(readLabelSheetChoice(database).stock, u"3x8"_s);
}

class LabelSources : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A00001"_s, u"红楼梦"_s, {}, {}, u"文学书架一"_s);
        addBook(u"B-7/x"_s, u"Sophie's World"_s, {}, {}, u"外国文学"_s);
        addBook(u"甲001"_s, u"无法印成条码"_s);
        addBook(u"A00001"_s, u"同号的第二本"_s); // the first of a number is the book
        addReader(u"初一(10)班"_s, u"王五"_s, u"201409010"_s);
        addReader(u"初一(2)班"_s, u"张三"_s, u"201409001"_s);
        // A class name with a trailing space is a class of its own.
        addReader(u"初一(2)班 "_s, u"多空格"_s, u"201409005"_s);
        addReader(u"初一(2)班"_s, u"李四"_s, u"证二"_s);
        addReader(u""_s, u"无班别"_s, u"201409009"_s);
        addReader(u"初三(1)班"_s, u"赵六"_s, u"201409011"_s);
        addReader(u"初二(1)班"_s, u"钱七"_s, u"201409012"_s);
    }
};

TEST_F(LabelSources, BooksKeepTheAskedOrderAndNameWhatCannotBePrinted)
{
    const LabelBooks books = booksForLabels(
        database, {u"B-7/x"_s, u"A00001"_s, u"A99"_s, u"B-7/x"_s, u"甲001"_s, u"a00001"_s});
    EXPECT_FALSE(books.readFailed);
    // Only the two unknown numbers drop out: six asked leave four labels, with the repeated B-7/x
    // printed twice; 甲001 is also named as unprintable.
    ASSERT_EQ(books.labels.size(), 4);
    EXPECT_EQ(books.labels.at(0), (BookLabel{u"B-7/x"_s, u"Sophie's World"_s, u"外国文学"_s}));
    EXPECT_EQ(books.labels.at(1), (BookLabel{u"A00001"_s, u"红楼梦"_s, u"文学书架一"_s}));
    EXPECT_EQ(books.labels.at(2).bookNumber, u"B-7/x"_s);
    EXPECT_EQ(books.unknown, (QStringList{u"A99"_s, u"a00001"_s})); // letter case counts
    EXPECT_EQ(books.unprintable, QStringList{u"甲001"_s});
}

TEST_F(LabelSources, CardsAreForExactlyOneClassAndClassesComeInNaturalOrder)
{
    // Natural order puts (2) before (10); the trailing-space twin comes right after its trimmed
    // name, and the empty class comes last.
    EXPECT_EQ(readerClasses(database),
              (QStringList{u"初一(2)班"_s, u"初一(2)班 "_s, u"初一(10)班"_s, u"初二(1)班"_s,
                           u"初三(1)班"_s, u""_s}));
    const ClassCards cards = cardsOfClass(database, u"初一(2)班"_s);
    ASSERT_EQ(cards.cards.size(), 2);
    EXPECT_EQ(cards.cards.at(0), (ReaderCard{u"张三"_s, u"初一(2)班"_s, u"201409001"_s}));
    EXPECT_EQ(cards.unprintable, QStringList{u"证二"_s});
    EXPECT_TRUE(cardsOfClass(database, u"初三(9)班"_s).cards.isEmpty());
}

} // namespace
