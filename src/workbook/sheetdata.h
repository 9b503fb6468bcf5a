#pragma once

#include "workbook/textlist.h"

#include <QString>

#include <memory>
#include <vector>

namespace songtao::xls {

enum class CellKind : quint8 { Number, Date, Boolean, Error, SharedText, OwnText };

// Sixteen bytes: a sheet of millions of cells is held whole, so a text
// cell has no room for a number nor a number cell for a text index.
struct Cell
{
    quint32 row = 0;
    quint16 column = 0;
    CellKind kind = CellKind::Number;
    union {
        quint32 text; // of text cells: index into the shared or the sheet's own texts
        double number = 0; // of numbers, dates, booleans and errors
    };

    Cell() = default;
    Cell(quint32 atRow, quint16 atColumn, CellKind cellKind, quint32 textIndex, double value)
        : row(atRow), column(atColumn), kind(cellKind)
    {
        if (cellKind == CellKind::SharedText || cellKind == CellKind::OwnText)
            text = textIndex;
        else
            number = value;
    }
};
static_assert(sizeof(Cell) == 16);

// One worksheet's cells, sorted by row and then column. Empty cells (blank,
// or without a value) are not kept.
struct SheetData
{
    QString name;
    bool date1904 = false;
    // True when every cell is text, so that rewriting the sheet as text cells
    // loses nothing.
    bool textOnly = true;
    std::shared_ptr<const TextList> sharedStrings;
    TextList ownTexts;
    std::vector<Cell> cells;

    // The cell's text as the link reads it: numbers "%.13g", dates as the
    // date-time text, booleans 1 or 0, errors empty.
    QString text(const Cell &cell) const;
    // The cell's text as the preview shows it: the shortest number, the
    // short date form 2016/3/21, booleans True or False.
    QString previewText(const Cell &cell) const;
    // True when the cell reads as the empty text.
    bool isEmptyText(const Cell &cell) const;
};

// The sheet lookups both workbook formats share: `sheets` is a list of
// entries with `name` and `isWorksheet`. The worksheet named `name` (letter
// case ignored), or the first worksheet; -1 when there is none.
template<typename Sheets> int findWorksheetIn(const Sheets &sheets, const QString &name)
{
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].isWorksheet && sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

template<typename Sheets> int firstWorksheetIn(const Sheets &sheets)
{
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].isWorksheet)
            return int(i);
    }
    return -1;
}

} // namespace songtao::xls
