#include "transfer/readerimport.h"

#include "common/dialogs.h"
#include "common/numbertext.h"
#include "store/database.h"
#include "store/readerstable.h"
#include "store/schema.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// A loan string left empty in the sheet means no loans.
QString loanStringOrMarker(const QString &text)
{
    return text.isEmpty() ? kNoLoansMarker : text;
}

} // namespace

ImportReport importReaders(Database &database, Dialogs &dialogs, const QString &path)
{
    ImportReport report;
    const auto stop = [&report](ImportResult result) {
        report.result = result;
        return report;
    };
    WorkbookLink link;
    if (!link.connect(path)) {
        dialogs.notify(u"数据库连接失败！"_s, kUntitledTitle, MessageIcon::Error);
        return stop(ImportResult::NotConnected);
    }
    std::optional<SheetRows> rows = link.rowsWhereNotEmpty(u"Sheet1"_s, column::kCardNumber);
    if (!rows) {
        dialogs.notify(u"查询失败!"_s, kUntitledTitle, MessageIcon::Error);
        return stop(ImportResult::QueryFailed);
    }

    ReadersTable readers(database);
    database.beginTransaction();
    // Card numbers already in the table, read once: a query per sheet row
    // would scan the whole table for every reader imported.
    const std::optional<QSet<QString>> stored = readers.cardNumbers();
    QSet<QString> inSheet;
    for (; stored && !rows->atEnd(); rows->next()) {
        const ReaderRecord reader{rows->readColumn(column::kClass),
                                  rows->readColumn(column::kName),
                                  rows->readColumn(column::kCardNumber),
                                  loanStringOrMarker(rows->readColumn(column::kBookNumbers)),
                                  loanStringOrMarker(rows->readColumn(column::kLendingDates)),
                                  loanStringOrMarker(rows->readColumn(column::kTitles))};
        QString reason;
        if (stored->contains(reader.cardNumber))
            reason = u"借书证号已存在"_s;
        else if (inSheet.contains(reader.cardNumber))
            reason = u"借书证号在表中重复"_s;
        else if (!readers.insert(reader))
            reason = u"保存失败"_s;
        if (database.wasBusy())
            break; // another program holds the file: no later row would be stored
        if (!reason.isEmpty()) {
            report.skipped.append({rows->sheetRow(), reader.cardNumber, reason});
            continue;
        }
        inSheet.insert(reader.cardNumber);
        ++report.imported;
    }
    // A table that could not be read, or a file held by another program,
    // is a failed import, never a finished one with nothing in it.
    if (!stored || database.wasBusy() || !database.commitTransaction()) {
        database.rollbackTransaction();
        dialogs.notify(u"导入失败，读者数据未能保存，没有导入任何读者！"_s, kUntitledTitle,
                       MessageIcon::Error);
        report.imported = 0;
        report.skipped.clear();
        return stop(ImportResult::NotSaved);
    }
    dialogs.notify(u"共导入 "_s + integerText(report.imported) + u" 个读者信息"_s, kNoticeTitle);
    return report;
}

} // namespace songtao
