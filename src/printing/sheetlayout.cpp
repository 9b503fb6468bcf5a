/*
 * Places label and card cells on A4 sheets as grids measured in millimetres, checks that a grid
 * leaves cells large enough, and keeps the chosen label stock with its margins and gaps in the
 * settings table. cellPlace turns a running slot (start plus index) into a page, row, column and
 * rectangle, and pagesNeeded counts pages the same way. A stored grid is read over the stock's own
 * grid, so a missing or broken setting falls back to that stock's defaults. Saving writes the
 * stock's name and its grid inside one transaction.
 */
#include "printing/sheetlayout.h"

#include "store/database.h"
#include "store/settingstable.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kStockSetting = u"标签版式"_s;
// Followed by the stock's name: each stock keeps its own margins and gaps.
const QString kGridSettingPrefix = u"标签边距_"_s;

// Smallest cell that still holds a readable barcode and a line of text.
constexpr double kMinCellWidth = 15.0;
constexpr double kMinCellHeight = 10.0;
constexpr double kMaxMargin = 100.0;
constexpr double kMaxGap = 50.0;

// Writes the six lengths comma-separated, in the order storedGrid reads them back; 'g' with 10
// significant digits turns 12.9 into "12.9", not a long binary tail.
QString gridText(const SheetGrid &grid)
{
    QStringList values;
    for (const double value :
         {grid.top, grid.bottom, grid.left, grid.right, grid.columnGap, grid.rowGap})
        values.append(QString::number(value, 'g', 10));
    return values.join(u',');
}

// The stored lengths over the stock's grid; nothing when they were changed
// by hand into something that cannot be read or printed.
std::optional<SheetGrid> storedGrid(const QString &text, SheetGrid grid)
{
    // Only the six lengths are stored; columns and rows always come from the stock's grid passed
    // in.
    const QStringList values = text.split(u',');
    if (values.size() != 6)
        return std::nullopt;
    double *fields[] = {&grid.top,   &grid.bottom,    &grid.left,
                        &grid.right, &grid.columnGap, &grid.rowGap};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        *fields[i] = values.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A hand-edited value that parses is still refused when the cells it leaves would be too small
    // or a length is out of range.
    if (!gridProblem(grid).isEmpty())
        return std::nullopt;
    return grid;
}

} // namespace

CellPlace cellPlace(const SheetGrid &grid, int start, int index)
{
    const int perPage = grid.perPage();
    // With 24 cells a page, start 22 and index 3: slot 25 gives page 1, row 1 / 3 = 0 and column
    // 25 % 3 = 1.
    const int slot = start + index;
    CellPlace place;
    place.page = slot / perPage;
    place.row = slot % perPage / grid.columns;
    place.column = slot % grid.columns;
    const double width = grid.cellWidth();
    const double height = grid.cellHeight();
    place.rect = QRectF(grid.left + place.column * (width + grid.columnGap),
                        grid.top + place.row * (height + grid.rowGap), width, height);
    return place;
}

int pagesNeeded(const SheetGrid &grid, int start, int count)
{
    if (count <= 0)
        return 0;
    // With 24 cells a page, start 22 and count 3: (22 + 3 − 1) / 24 + 1 = 2 pages.
    return (start + count - 1) / grid.perPage() + 1;
}

QString gridProblem(const SheetGrid &grid)
{
    for (const double margin : {grid.top, grid.bottom, grid.left, grid.right}) {
        // The negated form also rejects NaN, which fails every comparison.
        if (!(margin >= 0 && margin <= kMaxMargin))
            return u"页边距应在 0 到 100 毫米之间"_s;
    }
    for (const double gap : {grid.columnGap, grid.rowGap}) {
        if (!(gap >= 0 && gap <= kMaxGap))
            return u"标签间距应在 0 到 50 毫米之间"_s;
    }
    if (grid.columns < 1 || grid.rows < 1 || grid.cellWidth() < kMinCellWidth
        || grid.cellHeight() < kMinCellHeight)
        return u"页边距和间距过大，标签太小，放不下条码"_s;
    return {};
}

const QList<LabelStock> &labelStocks()
{
    // Margins and gaps of the usual stock of each size; the cells they leave
    // are the labels' own sizes (63.5 × 33.9, 70 × 29.7, 48.5 × 25.4 and
    // 38.1 × 21.2 mm).
    static const QList<LabelStock> stocks = {
        {u"3x8"_s, {3, 8, 12.9, 12.9, 7.25, 7.25, 2.5, 0}},
        {u"3x10"_s, {3, 10, 0, 0, 0, 0, 0, 0}},
        {u"4x10"_s, {4, 10, 21.5, 21.5, 8, 8, 0, 0}},
        {u"5x13"_s, {5, 13, 10.7, 10.7, 4.75, 4.75, 2.5, 0}},
    };
    return stocks;
}

std::optional<LabelStock> labelStock(const QString &name)
{
    for (const LabelStock &stock : labelStocks()) {
        if (stock.name == name)
            return stock;
    }
    return std::nullopt;
}

SheetGrid rememberedGrid(Database &database, const QString &stock)
{
    const std::optional<LabelStock> known = labelStock(stock);
    // An unknown stock gets the first stock's grid and, by the next check, never reads a setting;
    // unreadable settings also give the defaults.
    const SheetGrid defaults = known ? known->grid : labelStocks().constFirst().grid;
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    if (!values || !known)
        return defaults;
    return storedGrid(values->value(kGridSettingPrefix + stock), defaults).value_or(defaults);
}

LabelSheetChoice readLabelSheetChoice(Database &database)
{
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    // A name that is absent, unreadable or no longer a known stock falls back to the first stock.
    QString stock = values ? values->value(kStockSetting) : QString();
    if (!labelStock(stock))
        stock = labelStocks().constFirst().name;
    return {stock, rememberedGrid(database, stock)};
}

bool saveLabelSheetChoice(Database &database, const LabelSheetChoice &choice)
{
    const std::optional<LabelStock> stock = labelStock(choice.stock);
    // Columns and rows must match the stock's, because only margins and gaps are saved and the
    // counts are taken from the stock on reading.
    if (!stock || stock->grid.columns != choice.grid.columns || stock->grid.rows != choice.grid.rows
        || !gridProblem(choice.grid).isEmpty())
        return false;
    if (!database.beginTransaction())
        return false;
    SettingsTable settings(database);
    // The grid is written only after the stock's name; if either write or the commit fails, the
    // rollback keeps both settings as they were.
    const bool written = settings.write(kStockSetting, choice.stock)
        && settings.write(kGridSettingPrefix + choice.stock, gridText(choice.grid));
    if (written && database.commitTransaction())
        return true;
    database.rollbackTransaction();
    return false;
}

SheetGrid cardGrid(int perPage)
{
    // Ten: the size of a bank card (85.6 × 54 mm); eight: a little larger,
    // for bigger print. Both centred on the page.
    if (perPage == 8)
        return {2, 4, 20.5, 20.5, 15, 15, 0, 0};
    return {2, 5, 13.5, 13.5, 19.4, 19.4, 0, 0};
}

} // namespace songtao
