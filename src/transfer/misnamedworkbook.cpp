/*
 * Tells the librarian when a workbook's extension does not match the format its content was read
 * as, and names that format.
 */
#include "transfer/misnamedworkbook.h"

#include "common/dialogs.h"
#include "workbook/anyworkbook.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QString misnamedWorkbookText(WorkbookFormat read)
{
    return read == WorkbookFormat::Xls
        ? u"文件扩展名与内容不符：按 Excel 97-2003（.xls）格式读取"_s
        : u"文件扩展名与内容不符：按 Excel 2007 及以上（.xlsx）格式读取"_s;
}

void noteMisnamedWorkbook(const WorkbookLink &link, Dialogs &dialogs)
{
    // misnamedFormat yields a format only for a misnamed file; otherwise no note is shown.
    if (const auto read = link.misnamedFormat())
        dialogs.notify(misnamedWorkbookText(*read), kNoticeTitle, MessageIcon::Information);
}

} // namespace songtao
