/*
 * Turns a cell into text, either in the link's form or in the preview's form. Text cells are
 * looked up by index in the sheet's own texts or in the shared strings; when the shared strings
 * are absent they read as an empty list.
 */
#include "workbook/sheetdata.h"

#include "common/datetimetext.h"
#include "workbook/cellformat.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::xls {
namespace {

const TextList kNoTexts;

const TextList &textsOf(const SheetData &sheet, const Cell &cell)
{
    if (cell.kind == CellKind::OwnText)
        return sheet.ownTexts;
    return sheet.sharedStrings ? *sheet.sharedStrings : kNoTexts;
}

QString storedText(const SheetData &sheet, const Cell &cell)
{
    return textsOf(sheet, cell).at(cell.text);
}

} // namespace

QString SheetData::text(const Cell &cell) const
{
    switch (cell.kind) {
    case CellKind::Number:
        return numberText(cell.number);
    case CellKind::Date:
        // A serial with no date-time falls back to its number text.
        if (const auto moment = serialDateTime(cell.number, date1904))
            return dateTimeText(*moment);
        return numberText(cell.number);
    case CellKind::Boolean:
        return cell.number != 0 ? u"1"_s : u"0"_s;
    case CellKind::Error:
        return {};
    case CellKind::SharedText:
    case CellKind::OwnText:
        return storedText(*this, cell);
    }
    // Reached only for a kind outside the enumerators.
    return {};
}

QString SheetData::previewText(const Cell &cell) const
{
    switch (cell.kind) {
    case CellKind::Number:
        return shortestNumberText(cell.number);
    case CellKind::Date: {
        const auto moment = serialDateTime(cell.number, date1904);
        if (!moment)
            return shortestNumberText(cell.number);
        const QString time = moment->time().toString(u"H:mm:ss"_s);
        // A serial under 1 has no date part, so only the time shows.
        if (cell.number < 1)
            return time;
        const QDate date = moment->date();
        QString text = QString::number(date.year()) + u'/' + QString::number(date.month()) + u'/'
            + QString::number(date.day());
        // The time is appended only when it is not midnight, so a moment at exactly midnight shows
        // as the date alone, as 2016/3/21.
        if (moment->time() != QTime(0, 0))
            text += u' ' + time;
        return text;
    }
    case CellKind::Boolean:
        return cell.number != 0 ? u"True"_s : u"False"_s;
    case CellKind::Error:
        return {};
    case CellKind::SharedText:
    case CellKind::OwnText:
        return storedText(*this, cell);
    }
    return {};
}

bool SheetData::isEmptyText(const Cell &cell) const
{
    switch (cell.kind) {
    case CellKind::Error:
        // An error cell reads as empty; numbers, dates and booleans never do.
        return true;
    case CellKind::SharedText:
    case CellKind::OwnText:
        return textsOf(*this, cell).isEmptyAt(cell.text);
    default:
        return false;
    }
}

} // namespace songtao::xls
