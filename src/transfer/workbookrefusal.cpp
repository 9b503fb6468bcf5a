/*
 * Turns a workbook-opening problem into the librarian's message and the import's ending. Problems
 * that name no file get a warning notice; every other problem gets an untitled error that opens
 * with the connection-failure line.
 */
#include "transfer/workbookrefusal.h"

#include "common/dialogs.h"
#include "common/numbertext.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

bool namesNoFile(WorkbookProblem problem)
{
    // Missing and NotAFile are the only problems treated as a wrong choice of path.
    return problem == WorkbookProblem::Missing || problem == WorkbookProblem::NotAFile;
}

} // namespace

QString workbookRefusalText(WorkbookProblem problem, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString failed = u"数据库连接失败！\n"_s;
    switch (problem) {
    case WorkbookProblem::Missing:
        return u"文件不存在："_s + shown;
    case WorkbookProblem::NotAFile:
        return u"不是文件："_s + shown;
    // None shares Unreadable's text, so a call made without a problem still reads as a failure.
    case WorkbookProblem::None:
    case WorkbookProblem::Unreadable:
        return failed + u"无法读取文件："_s + shown;
    case WorkbookProblem::TooLarge:
        // Integer division truncates, so a limit of 50.5 MiB would be shown as 50.
        return failed + u"文件超过 "_s + integerText(kLargestWorkbookFile / (1024 * 1024))
            + u" MB，不是可导入的工作簿："_s + shown;
    case WorkbookProblem::NotAWorkbook:
        return failed + u"文件不是 Excel 工作簿（.xls 或 .xlsx）："_s + shown;
    case WorkbookProblem::Damaged:
        return failed + u"工作簿已损坏，或其中一部分超出可读取的大小："_s + shown;
    }
    // Reached only for a value outside the enum.
    return failed + shown;
}

ImportResult refuseWorkbook(WorkbookProblem problem, const QString &path, Dialogs &dialogs)
{
    if (namesNoFile(problem)) {
        dialogs.notify(workbookRefusalText(problem, path), kNoticeTitle, MessageIcon::Warning);
        return ImportResult::NotAFile;
    }
    dialogs.notify(workbookRefusalText(problem, path), kUntitledTitle, MessageIcon::Error);
    return ImportResult::NotConnected;
}

} // namespace songtao
