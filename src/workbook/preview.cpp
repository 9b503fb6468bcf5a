/*
 * Reads the first worksheet's first two rows into a 2 × 26 grid of preview texts; cells outside
 * the grid are dropped, and a file or sheet that cannot be read leaves the grid empty.
 */
#include "workbook/preview.h"

#include "workbook/anyworkbook.h"

namespace songtao {

QList<QStringList> readFirstSheetPreview(const QString &path)
{
    constexpr int kRows = 2;
    constexpr int kColumns = 26;
    QList<QStringList> preview(kRows, QStringList(kColumns));
    const auto book = AnyWorkbook::open(path);
    if (!book)
        return preview;
    const auto sheet = book->readSheet(book->firstWorksheet());
    if (!sheet)
        return preview;
    for (const xls::Cell &cell : sheet->cells) {
        if (cell.row >= kRows)
            break;
        if (cell.column < kColumns)
            preview[cell.row][cell.column] = sheet->previewText(cell);
    }
    return preview;
}

} // namespace songtao
