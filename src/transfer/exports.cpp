/*
 * Exports the books, the readers or one year's lending report to a workbook. Each export first has
 * its save path chosen; an empty path means the choice was cancelled and gives nothing. exportRows
 * writes the rows and showExportFailure shows any fault. Otherwise a box (whole tables) or the
 * status line (the report) tells the outcome.
 */
#include "transfer/exports.h"

#include "common/dialogs.h"
#include "common/filechoice.h"
#include "common/numbertext.h"
#include "common/statusview.h"
#include "store/bookstable.h"
#include "store/readerstable.h"
#include "store/reporttable.h"
#include "store/tablerows.h"
#include "transfer/exportmessages.h"
#include "transfer/tableexport.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

QString chooseSaveFile(Dialogs &dialogs, const SaveStart &start, FileKind kind, const QString &stem)
{
    // Without a valid day the plain save dialog is used, with no start folder or suggested name.
    if (!start.day.isValid())
        return savableChoice(dialogs, dialogs.chooseFile(FileChoiceMode::Save, {}));
    // With a day, the suggested name is built from the stem, the day and "xls", in the folder for
    // that kind of file or the fallback.
    return chooseFileOf(dialogs, kind, FileChoiceMode::Save, start.fallbackFolder,
                        datedFileName(stem, start.day, u"xls"_s));
}

// What an export of a whole table says when it ends without a fault.
struct WholeTableTexts
{
    QString queryFailed; // empty: the query failure reads as an empty table
    QString noRows;
    QString exported;
};

// openRows is called only after a path has been chosen, so a cancelled choice runs no query.
std::optional<ExportResult>
exportWholeTable(Database &database, Dialogs &dialogs, StatusView &status,
                 WorkbookTemplate workbookTemplate,
                 const std::function<std::optional<TableRows>()> &openRows,
                 const WholeTableTexts &texts, const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    status.showPath(path);
    const ExportResult result =
        exportRows(database, openRows(), workbookTemplate, true, path, status);
    if (showExportFailure(result, dialogs))
        return result;
    // A query failure with no text of its own, as for readers, falls through to the no-rows box
    // and so reads as an empty table.
    if (result == ExportResult::QueryFailed && !texts.queryFailed.isEmpty())
        dialogs.notify(texts.queryFailed, kUntitledTitle);
    else if (result == ExportResult::Exported)
        dialogs.notify(texts.exported, kUntitledTitle, MessageIcon::Information);
    else
        dialogs.notify(texts.noRows, kUntitledTitle, MessageIcon::Information);
    return result;
}

} // namespace

std::optional<ExportResult> exportBooks(Database &database, Dialogs &dialogs, StatusView &status,
                                        const SaveStart &start)
{
    return exportWholeTable(
        database, dialogs, status, WorkbookTemplate::Books,
        [&database] { return BooksTable(database).all(); },
        {u"查询全部图书失败"_s, u"没有图书数据可导出！"_s, u"导出图书数据成功！"_s},
        chooseSaveFile(dialogs, start, FileKind::BookWorkbook, u"图书数据"_s));
}

std::optional<ExportResult> exportReaders(Database &database, Dialogs &dialogs, StatusView &status,
                                          const SaveStart &start)
{
    return exportWholeTable(
        database, dialogs, status, WorkbookTemplate::Readers,
        [&database] { return ReadersTable(database).rows(); },
        {{}, u"没有读者数据可导出！"_s, u"导出读者数据成功！"_s},
        chooseSaveFile(dialogs, start, FileKind::ReaderWorkbook, u"读者数据"_s));
}

std::optional<ExportResult> exportReport(Database &database, Dialogs &dialogs,
                                         const QString &yearText, StatusView &status,
                                         const SaveStart &start)
{
    status.showStatus(u"准备导出数据……"_s);
    // The save choice comes before the query, so a cancel leaves only the status text.
    const QString path = chooseSaveFile(dialogs, start, FileKind::ReportExport, u"借阅报表"_s);
    if (path.isEmpty())
        return std::nullopt;
    const ExportResult result =
        exportRows(database, ReportTable(database).year(textToInt(yearText)),
                   WorkbookTemplate::LendingReport, false, path, status);
    if (showExportFailure(result, dialogs))
        return result;
    // Any result that is neither a fault nor a failed query, NoRows included, is reported as
    // success.
    if (result == ExportResult::QueryFailed)
        status.showStatus(u"操作失败，可能没有借阅数据！"_s);
    else
        status.showStatus(u"导出借阅报表成功！"_s);
    return result;
}

} // namespace songtao
