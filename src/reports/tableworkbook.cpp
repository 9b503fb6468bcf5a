#include "reports/tableworkbook.h"

#include "workbook/biffwriter.h"
#include "workbook/workbookfile.h"
#include "workbook/xlsxlimits.h"
#include "workbook/xlsxwriter.h"

namespace songtao {

bool writeTableWorkbook(const QString &path, const QString &sheetName, const QStringList &headings,
                        const QList<QStringList> &rows)
{
    const bool asXlsx = path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
    const quint32 maxRows = asXlsx ? xlsx::kMaxRows : xls::kMaxRows;
    if (rows.size() + 1 > qsizetype(maxRows) || headings.size() > xls::kMaxColumns)
        return false;
    std::vector<xls::TextCell> cells;
    const auto add = [&](quint32 row, const QStringList &fields) {
        for (qsizetype column = 0; column < fields.size() && column < xls::kMaxColumns; ++column)
            cells.push_back({row, quint16(column), fields[column].left(xls::kMaxCellText)});
    };
    add(0, headings);
    for (qsizetype i = 0; i < rows.size(); ++i)
        add(quint32(i + 1), rows[i]);
    const QByteArray bytes = asXlsx ? xlsx::buildTextWorkbook(sheetName, cells)
                                    : xls::buildTextWorkbookFile(sheetName, cells);
    return !bytes.isEmpty() && writeWorkbookFile(path, bytes);
}

} // namespace songtao
