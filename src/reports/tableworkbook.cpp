/*
 * Writes statistics tables to a workbook file and runs a report page's export around that.
 * writeTableWorkbook checks every sheet against the format's limits before building any bytes, so
 * a failed check writes nothing. exportTableWorkbook asks for the path, hands it to the given
 * writer and turns the result into one message.
 */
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

ExportResult writeTableWorkbook(const QString &path, const QList<TableSheet> &sheets)
{
    const WorkbookFormat format = formatForName(path);
    for (const TableSheet &sheet : sheets) {
        // The heading row counts toward the limit. Too many rows is its own result only for .xls,
        // where an .xlsx file would hold them; for any other format it is a plain failure.
        if (sheet.rows.size() > qsizetype(maxSheetRows(format)))
            return format == WorkbookFormat::Xls ? ExportResult::TooManyRowsForXls
                                                 : ExportResult::WriteFailed;
        for (const TableRow &row : sheet.rows) {
            // The column check uses the .xls limit whatever the format.
            if (row.size() > xls::kMaxColumns)
                return ExportResult::WriteFailed;
        }
    }
    const QByteArray bytes = buildTableWorkbook(format, sheets);
    // An empty build also counts as a failure; the file is written only once the bytes exist.
    return !bytes.isEmpty() && writeWorkbookFile(path, bytes) ? ExportResult::Exported
                                                              : ExportResult::WriteFailed;
}

void exportTableWorkbook(PageContext &context, const QString &stem, const QString &exportedText,
                         const std::function<ExportResult(const QString &path)> &write)
{
    const QString path = chooseFileOf(context.dialogs, FileKind::ReportExport, FileChoiceMode::Save,
                                      context.session.dataFolder(),
                                      datedFileName(stem, context.clock.now().date(), u"xls"_s));
    // A cancelled choice writes nothing and says nothing.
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
