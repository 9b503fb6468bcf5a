#include "reports/tableworkbook.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "transfer/exportmessages.h"
#include "workbook/anyworkbook.h"
#include "workbook/workbookfile.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ExportResult writeTableWorkbook(const QString &path, const QString &sheetName,
                                const QStringList &headings, const QList<QStringList> &rows)
{
    const WorkbookFormat format = formatForName(path);
    if (rows.size() + 1 > qsizetype(maxSheetRows(format)))
        return format == WorkbookFormat::Xls ? ExportResult::TooManyRowsForXls
                                             : ExportResult::WriteFailed;
    if (headings.size() > xls::kMaxColumns)
        return ExportResult::WriteFailed;
    std::vector<xls::TextCell> cells;
    const auto add = [&](quint32 row, const QStringList &fields) {
        for (qsizetype column = 0; column < fields.size() && column < xls::kMaxColumns; ++column)
            cells.push_back({row, quint16(column), fields[column].left(xls::kMaxCellText)});
    };
    add(0, headings);
    for (qsizetype i = 0; i < rows.size(); ++i)
        add(quint32(i + 1), rows[i]);
    const QByteArray bytes = buildTextWorkbook(format, sheetName, cells);
    return !bytes.isEmpty() && writeWorkbookFile(path, bytes) ? ExportResult::Exported
                                                              : ExportResult::WriteFailed;
}

void exportTableWorkbook(PageContext &context, const QString &stem, const QString &exportedText,
                         const std::function<ExportResult(const QString &path)> &write)
{
    const QString path = chooseFileOf(context.dialogs, FileKind::ReportExport, FileChoiceMode::Save,
                                      context.session.dataFolder(),
                                      datedFileName(stem, context.clock.now().date(), u"xls"_s));
    if (path.isEmpty())
        return;
    const ExportResult result = write(path);
    if (result == ExportResult::Exported)
        context.dialogs.notify(exportedText, kNoticeTitle);
    else if (result == ExportResult::TooManyRowsForXls)
        showExportFailure(result, context.dialogs);
    else
        context.dialogs.notify(u"导出数据失败！"_s, kNoticeTitle, MessageIcon::Warning);
}

} // namespace songtao
