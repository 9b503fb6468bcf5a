/*
 * Opens the workbook and walks the rows of Sheet1 whose book-number column is not empty. Each
 * trimmed number is kept the first time it is seen, so the list follows sheet order. It gives
 * nothing if the file cannot be connected or queried.
 */
#include "printing/labelsource.h"

#include "store/schema.h"
#include "workbook/workbooklink.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

std::optional<QStringList> bookNumbersInWorkbook(const QString &path)
{
    WorkbookLink link;
    if (!link.connect(path))
        return std::nullopt;
    std::optional<SheetRows> rows = link.rowsWhereNotEmpty(u"Sheet1"_s, column::kBookNumber);
    if (!rows)
        return std::nullopt;
    QStringList numbers;
    QSet<QString> seen;
    for (; !rows->atEnd(); rows->next()) {
        const QString number = rows->readColumn(column::kBookNumber).trimmed();
        // The check runs after trimming, so " A1" and "A1" count as one number; the set gives the
        // membership test while the list keeps the order.
        if (!number.isEmpty() && !seen.contains(number)) {
            seen.insert(number);
            numbers << number;
        }
    }
    return numbers;
}

} // namespace songtao
