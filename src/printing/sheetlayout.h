#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// Paper the sheets are printed on: A4, in millimetres.
inline constexpr double kA4Width = 210.0;
inline constexpr double kA4Height = 297.0;

// A sheet of equal cells in a grid: the label sheets bought by the box, and
// the card pages. Every length in millimetres. The cells fill what the
// margins and gaps leave, so changing a margin for a printer that feeds a
// little off moves and resizes the cells, never the grid.
struct SheetGrid
{
    int columns = 1;
    int rows = 1;
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    double columnGap = 0; // between two cells side by side
    double rowGap = 0; // between two cells one above the other

    int perPage() const { return columns * rows; }
    double cellWidth() const
    {
        return (kA4Width - left - right - (columns - 1) * columnGap) / columns;
    }
    double cellHeight() const { return (kA4Height - top - bottom - (rows - 1) * rowGap) / rows; }

    friend bool operator==(const SheetGrid &, const SheetGrid &) = default;
};

// Where one item of a run goes: its page (from 0) and its cell on the page.
struct CellPlace
{
    int page = 0;
    int row = 0;
    int column = 0;
    QRectF rect; // on the page, in millimetres

    friend bool operator==(const CellPlace &, const CellPlace &) = default;
};

// The place of item `index` (from 0) of a run that starts at cell `start`
// (from 0) of the first sheet: cells fill left to right, then top to bottom,
// and the next sheet starts at its first cell.
CellPlace cellPlace(const SheetGrid &grid, int start, int index);
// Pages a run of `count` items starting at cell `start` takes.
int pagesNeeded(const SheetGrid &grid, int start, int count);

// Why a grid cannot be printed (a cell too small to hold a barcode, a
// negative or huge margin), or empty when it can.
QString gridProblem(const SheetGrid &grid);

// The label sheets sold for A4 printers; the defaults are the common stock
// of each (Avery/Herma sizes), adjustable afterwards.
struct LabelStock
{
    QString name; // "3×8": columns × rows, as the shops name them
    SheetGrid grid;
};
const QList<LabelStock> &labelStocks();
// The stock of this name, or nothing.
std::optional<LabelStock> labelStock(const QString &name);

// The label sheet last printed on, with its margins and gaps as adjusted
// then; the first stock with its defaults before anything was saved.
struct LabelSheetChoice
{
    QString stock;
    SheetGrid grid;

    friend bool operator==(const LabelSheetChoice &, const LabelSheetChoice &) = default;
};
// The margins and gaps remembered for this stock (each stock keeps its own),
// or its defaults.
SheetGrid rememberedGrid(Database &database, const QString &stock);
LabelSheetChoice readLabelSheetChoice(Database &database);
// Stores the stock and its margins and gaps in one transaction; the
// settings table is made by the first save.
bool saveLabelSheetChoice(Database &database, const LabelSheetChoice &choice);

// Reader cards: 8 or 10 to an A4 page, in two columns, the block centred
// and cut apart along the lines drawn between and around them.
SheetGrid cardGrid(int perPage);
inline constexpr int kCardsPerPageChoices[] = {8, 10};

} // namespace songtao
