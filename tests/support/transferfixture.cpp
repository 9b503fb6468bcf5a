/*
 * Test helpers that write a one-sheet workbook of text cells and read workbooks back in three
 * ways: the texts of chosen columns, row by row, through WorkbookLink; the kind each cell of one
 * row is parsed as, through AnyWorkbook; and the sheet names in order. Each reader returns an
 * empty list when the file cannot be opened or the sheet cannot be read. A test's comparison then
 * fails instead of the helper.
 */
#include "support/transferfixture.h"

#include "workbook/anyworkbook.h"
#include "workbook/biffwriter.h"
#include "workbook/workbookfile.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::test {

void writeWorkbook(const QString &path, const QString &sheetName, const QStringList &headings,
                   const QList<QStringList> &rows)
{
    // Headings go in sheet row 0 and data row r goes in row r + 1, so a reader counting from 1
    // sees the headings in row 1. A short data row just leaves its trailing cells out.
    std::vector<xls::TextCell> cells;
    for (int c = 0; c < headings.size(); ++c)
        cells.push_back({0, quint16(c), headings[c]});
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            cells.push_back({quint32(r + 1), quint16(c), rows[r][c]});
    }
    // ASSERT_TRUE in a void function returns only from this helper, not from the calling test,
    // which goes on unless it checks for a fatal failure.
    ASSERT_TRUE(writeWorkbookFile(path, xls::buildTextWorkbookFile(sheetName, cells)));
}

QList<QStringList> readWorkbook(const QString &path, const QString &sheet, const QString &column,
                                const QStringList &headings)
{
    QList<QStringList> result;
    WorkbookLink link;
    if (!link.connect(path))
        return result;
    auto rows = link.rowsWhereNotEmpty(sheet, column);
    // rows is empty when the query fails, and the loop then adds nothing.
    for (; rows && !rows->atEnd(); rows->next()) {
        QStringList row;
        for (const QString &heading : headings)
            row << rows->readColumn(heading);
        result << row;
    }
    return result;
}

QStringList readCellKinds(const QString &path, const QString &sheet, int sheetRow)
{
    QStringList kinds;
    const std::optional<AnyWorkbook> book = AnyWorkbook::open(path);
    if (!book)
        return kinds;
    const std::optional<xls::SheetData> data = book->readSheet(book->findWorksheet(sheet));
    if (!data)
        return kinds;
    for (const xls::Cell &cell : data->cells) {
        // cell.row counts from 0 and sheetRow from 1, so sheetRow 2 picks the cells with row 1,
        // the first row after the headings.
        if (int(cell.row) + 1 != sheetRow)
            continue;
        switch (cell.kind) {
        case xls::CellKind::SharedText:
        case xls::CellKind::OwnText:
            kinds << u"text"_s;
            break;
        case xls::CellKind::Number:
            kinds << u"number"_s;
            break;
        case xls::CellKind::Date:
            kinds << u"date"_s;
            break;
        default:
            kinds << u"other"_s;
        }
    }
    return kinds;
}

QStringList readSheetNames(const QString &path)
{
    QStringList names;
    const std::optional<AnyWorkbook> book = AnyWorkbook::open(path);
    // A sheet whose data cannot be read is left out, so the list can be shorter than sheetCount().
    for (size_t i = 0; book && i < book->sheetCount(); ++i) {
        if (const std::optional<xls::SheetData> data = book->readSheet(int(i)))
            names << data->name;
    }
    return names;
}

} // namespace songtao::test
