#include "reports/tableworkbook.h"

#include "workbook/anyworkbook.h"
#include "workbook/workbookfile.h"

namespace songtao {

bool writeTableWorkbook(const QString &path, const QString &sheetName, const QStringList &headings,
                        const QList<QStringList> &rows)
{
    const WorkbookFormat format = formatForName(path);
    if (rows.size() + 1 > qsizetype(maxSheetRows(format)) || headings.size() > xls::kMaxColumns)
        return false;
    std::vector<xls::TextCell> cells;
    const auto add = [&](quint32 row, const QStringList &fields) {
        for (qsizetype column = 0; column < fields.size() && column < xls::kMaxColumns; ++column)
            cells.push_back({row, quint16(column), fields[column].left(xls::kMaxCellText)});
    };
    add(0, headings);
    for (qsizetype i = 0; i < rows.size(); ++i)
        add(quint32(i + 1), rows[i]);
    const QByteArray bytes = buildTextWorkbook(format, sheetName, cells);
    return !bytes.isEmpty() && writeWorkbookFile(path, bytes);
}

} // namespace songtao
