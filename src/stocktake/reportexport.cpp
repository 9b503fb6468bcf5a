/*
 * Builds the stocktake report as a list of text cells, row by row, hands them to the workbook
 * writer for the format the file name picks, then writes the bytes atomically.
 */
#include "stocktake/reportexport.h"

#include "common/atomicfile.h"
#include "stocktake/stocktaking.h"
#include "workbook/anyworkbook.h"
#include "workbook/biffwriter.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QStringList stocktakeReportHeadings()
{
    return {u"类别"_s, u"图书编号"_s, u"书名"_s, u"书架名称"_s};
}

ExportResult exportStocktakeReport(const StocktakeReport &report, const QString &path)
{
    std::vector<xls::TextCell> cells;
    quint32 row = 0;
    // Empty texts make no cell but still take their column, and every call moves on to the next
    // row.
    const auto addRow = [&](const QStringList &texts) {
        for (qsizetype column = 0; column < texts.size(); ++column)
            if (!texts[column].isEmpty())
                cells.push_back({row, quint16(column), texts[column]});
        ++row;
    };
    addRow(stocktakeReportHeadings());
    for (const ReportLine &line : report.lines)
        addRow({reportKindText(line.kind), line.bookNumber, line.title, line.shelf});
    const WorkbookFormat format = formatForName(path);
    // Checked before the tail is added: with 10 lines, row is 11, and the blank row, three totals
    // and one row per kind make 15 plus kReportKindCount rows.
    if (format == WorkbookFormat::Xls && row + kReportKindCount + 4 > maxSheetRows(format))
        return ExportResult::TooManyRowsForXls;
    ++row; // a blank row, then the counts
    addRow({u"应在架"_s, QString::number(report.expected)});
    addRow({u"已找到"_s, QString::number(report.found)});
    addRow({u"扫描次数"_s, QString::number(report.scans)});
    for (int kind = 0; kind < kReportKindCount; ++kind)
        addRow({reportKindText(ReportKind(kind)), QString::number(report.count(ReportKind(kind)))});
    const QByteArray bytes = buildTextWorkbook(format, u"盘点报告"_s, cells);
    // An empty workbook counts as a failed write.
    return !bytes.isEmpty() && writeFileAtomically(path, bytes) ? ExportResult::Exported
                                                                : ExportResult::WriteFailed;
}

} // namespace songtao
