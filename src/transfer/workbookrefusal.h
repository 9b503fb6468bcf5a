#pragma once

#include "transfer/importreport.h"
#include "workbook/workbookfile.h"

#include <QString>

namespace songtao {

class Dialogs;

// What the librarian is told when an import cannot open its workbook. A
// path that names no file (nothing there, a folder, a pipe) is a wrong
// choice and says only that: "文件不存在：…", "不是文件：…". A file that is
// there but cannot be read as a workbook gets the system's own
// "数据库连接失败！" and then why: not a workbook, damaged, too large.
QString workbookRefusalText(WorkbookProblem problem, const QString &path);

// Shows that text and gives the import's ending: NotAFile for a path that
// names no file, NotConnected for the rest.
ImportResult refuseWorkbook(WorkbookProblem problem, const QString &path, Dialogs &dialogs);

} // namespace songtao
