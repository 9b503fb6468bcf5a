#include "transfer/bookimport.h"

#include "circulation/circulation.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "common/numbertext.h"
#include "common/statusview.h"
#include "maintenance/backups.h"
#include "records/isbn.h"
#include "session/session.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "transfer/misnamedworkbook.h"
#include "transfer/workbookrefusal.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kSheet = u"Sheet1"_s;
const QString kNumberExistsText = u"图书编号已存在"_s;
const QString kNumberRepeatedText = u"图书编号在表中重复"_s;
const QString kNoBookNumberText = u"没有图书编号"_s;

} // namespace

ImportReport importBooks(Session &session, Dialogs &dialogs, const Clock &clock,
                         const QString &path, StatusView &status, LargeImport large)
{
    ImportReport report;
    const auto stop = [&report](ImportResult result) {
        report.result = result;
        return report;
    };
    if (path.isEmpty()) {
        dialogs.notify(u"未选择文件"_s, kNoticeTitle);
        return stop(ImportResult::NoFile);
    }

    // The workbook is read and checked before the backup: a path that is no
    // workbook, or a sheet that would be refused, leaves no backup behind
    // for nothing.
    status.showStatus(u"开始连接数据库..."_s);
    const QDateTime start = clock.now();
    WorkbookLink link;
    WorkbookProblem problem = WorkbookProblem::None;
    if (!link.connect(path, &problem))
        return stop(refuseWorkbook(problem, path, dialogs));
    noteMisnamedWorkbook(link, dialogs);
    status.showStatus(u"正在查询图书编号不为空的内容"_s);
    std::optional<SheetRows> rows = link.rowsWithContent(kSheet, column::kBookNumber);
    status.showStatus(u"查询结束"_s);
    if (!rows) {
        dialogs.notify(u"查询失败!"_s, kUntitledTitle, MessageIcon::Error);
        return stop(ImportResult::QueryFailed);
    }

    QList<IncomingBook> books;
    const QStringList &columns = bookColumns();
    for (; !rows->atEnd(); rows->next()) {
        IncomingBook book{rows->sheetRow(), {}, {}};
        book.values.reserve(columns.size());
        for (const QString &column : columns)
            book.values << rows->readColumn(column);
        books.append(std::move(book));
    }
    return storeIncomingBooks(session, dialogs, clock, std::move(books), status, large, start);
}

ImportReport storeIncomingBooks(Session &session, Dialogs &dialogs, const Clock &clock,
                                QList<IncomingBook> incoming, StatusView &status, LargeImport large,
                                const QDateTime &start)
{
    ImportReport report;
    const auto stop = [&report](ImportResult result) {
        report.result = result;
        return report;
    };
    // A first pass, before anything is written: the rows that can never be
    // stored, and what the others would add to the file.
    const int barcode = fieldIndex(BookField::Barcode);
    qint64 growth = 0;
    for (IncomingBook &book : incoming) {
        const IsbnCheck isbn = checkIsbn(book.values.at(barcode));
        book.values[barcode] = isbn.stored;
        const QString &bookNumber = book.values.at(fieldIndex(BookField::BookNumber));
        QString &reason = book.refusal;
        if (!reason.isEmpty()) {
            // the file's reader has said why already
        } else if (bookNumber.isEmpty()) {
            reason = kNoBookNumberText;
        } else if (bookNumber == kNoLoansMarker) { // it would read as returned while out
            reason = kZeroBookNumberText;
        } else if (isbn.isBadIsbn()) {
            reason = badIsbnMessage(isbn.stored);
        } else {
            reason = rowRefusal(bookNumber, u"图书编号"_s, book.values);
        }
        if (reason.isEmpty())
            growth += storedRowBytes(book.values);
    }
    if (!acceptImportSize(growth, large, dialogs))
        return stop(ImportResult::TooLarge);
    if (!backupDatabase(session, clock)) {
        dialogs.notify(kBackupFailedText, kNoticeTitle, MessageIcon::Error);
        return stop(ImportResult::BackupFailed);
    }

    Database &database = session.database();
    BooksTable books(database);
    // Numbers in the catalogue before the import: a row repeating one is
    // asked about once for the whole file.
    const QSet<QString> existing = books.numbers().value_or(QSet<QString>());
    enum class Repeats { NotAsked, Skip, Import } repeats = Repeats::NotAsked;
    // Numbers stored from this sheet: a second row of one is left out, as
    // lending and search would only ever find the first.
    QSet<QString> inSheet;
    int attempted = 0;
    database.beginTransaction();
    status.showStatus(u"开始事务"_s);
    int n = 0;
    for (const IncomingBook &book : std::as_const(incoming)) {
        ++n;
        const QStringList &values = book.values;
        const QString &number = values.at(fieldIndex(BookField::BookNumber));
        if (!book.refusal.isEmpty()) {
            report.skipped.append({book.place, number, book.refusal});
            status.showStatus(integerText(n));
            continue;
        }
        if (existing.contains(number) && repeats == Repeats::NotAsked) {
            const int answer = dialogs.choose(
                u"文件中有图书编号已存在的图书（第 "_s + integerText(book.place) + u" 行："_s
                    + number
                    + u"）。\n这类行是跳过（不导入），还是仍然导入（同一编号会有多本图书）？"_s,
                kWarningTitle, {u"全部跳过"_s, u"仍然导入"_s});
            repeats = answer == 1 ? Repeats::Import : Repeats::Skip;
        }
        if (existing.contains(number) && repeats == Repeats::Skip) {
            report.skipped.append({book.place, number, kNumberExistsText});
        } else if (inSheet.contains(number)) {
            report.skipped.append({book.place, number, kNumberRepeatedText});
        } else {
            // A row that cannot be stored is left out; the others go on.
            ++attempted;
            if (books.insert(values)) {
                ++report.imported;
                inSheet.insert(number);
            } else if (database.wasBusy())
                break; // another program holds the file: no later row would be stored
            else
                report.skipped.append({book.place, number, u"保存失败"_s});
        }
        status.showStatus(integerText(n));
    }
    // Rows tried of which not one could be stored (a database file that
    // cannot be written) make a failed import, never a finished one.
    const bool anyStored = attempted == 0 || report.imported > 0;
    if (!anyStored || database.wasBusy() || !database.commitTransaction()) {
        database.rollbackTransaction();
        const QString failed = u"导入失败，图书数据未能保存，没有导入任何图书！"_s;
        status.showStatus(failed);
        dialogs.notify(failed, kUntitledTitle, MessageIcon::Error);
        report.imported = 0;
        report.skipped.clear();
        return stop(ImportResult::NotSaved);
    }
    status.showStatus(u"事务结束"_s);
    status.showStatus(u"导入图书数据结束，耗时 "_s
                      + integerText(elapsedWholeSeconds(start, clock.now())) + u" 秒"_s);
    return report;
}

} // namespace songtao
