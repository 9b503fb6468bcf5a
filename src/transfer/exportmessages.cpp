/*
 * Maps an export result to the box for a failure. A connection failure, an insert or write
 * failure, and the .xls row limit each show an error or a warning and return true. QueryFailed,
 * NoRows and Exported return false, so the caller can word its own message.
 */
#include "transfer/exportmessages.h"

#include "common/dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool showExportFailure(ExportResult result, Dialogs &dialogs)
{
    switch (result) {
    case ExportResult::NotConnected:
        dialogs.notify(u"数据库连接失败！"_s, kUntitledTitle, MessageIcon::Error);
        return true;
    case ExportResult::InsertFailed:
    case ExportResult::WriteFailed:
        // A workbook that could not be written is a failed export, never a success.
        dialogs.notify(u"导出数据失败！"_s, kUntitledTitle, MessageIcon::Error);
        return true;
    case ExportResult::TooManyRowsForXls:
        dialogs.notify(u"数据超过 Excel 97-2003（.xls）工作表最多 65536 行的限制，没有导出。"
                       "请导出为 Excel 2007 及以上（.xlsx）文件。"_s,
                       kUntitledTitle, MessageIcon::Warning);
        return true;
    case ExportResult::QueryFailed:
    case ExportResult::NoRows:
    case ExportResult::Exported:
        break;
    }
    return false;
}

} // namespace songtao
