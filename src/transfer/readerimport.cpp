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

int importReaders(Database &database, Dialogs &dialogs, const QString &path)
{
    WorkbookLink link;
    if (!link.connect(path)) {
        dialogs.notify(u"数据库连接失败！"_s, kUntitledTitle, MessageIcon::Error);
        return 0;
    }
    std::optional<SheetRows> rows = link.rowsWhereNotEmpty(u"Sheet1"_s, column::kCardNumber);
    if (!rows) {
        dialogs.notify(u"查询失败!"_s, kUntitledTitle, MessageIcon::Error);
        return 0;
    }

    ReadersTable readers(database);
    database.beginTransaction();
    // Card numbers already in the table, read once: a query per sheet row
    // would scan the whole table for every reader imported.
    std::optional<QSet<QString>> cards = readers.cardNumbers();
    int imported = 0;
    for (; cards && !rows->atEnd(); rows->next()) {
        const ReaderRecord reader{rows->readColumn(column::kClass),
                                  rows->readColumn(column::kName),
                                  rows->readColumn(column::kCardNumber),
                                  loanStringOrMarker(rows->readColumn(column::kBookNumbers)),
                                  loanStringOrMarker(rows->readColumn(column::kLendingDates)),
                                  loanStringOrMarker(rows->readColumn(column::kTitles))};
        if (cards->contains(reader.cardNumber))
            continue;
        if (readers.insert(reader)) {
            cards->insert(reader.cardNumber);
            ++imported;
        }
    }
    if (!database.commitTransaction()) {
        database.rollbackTransaction();
        dialogs.notify(u"导入失败，读者数据未能保存，没有导入任何读者！"_s, kUntitledTitle,
                       MessageIcon::Error);
        return 0;
    }
    dialogs.notify(u"共导入 "_s + integerText(imported) + u" 个读者信息"_s, kNoticeTitle);
    return imported;
}

} // namespace songtao
