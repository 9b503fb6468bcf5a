#include "circulation/loanstrings.h"

#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

QString appended(const QString &loanString, const QString &item)
{
    if (loanString == kNoLoansMarker || loanString.isEmpty())
        return item + u'|';
    // A string another program wrote without its last "|" reads as the same
    // items; the new one must not run into the last of them.
    if (!loanString.endsWith(u'|'))
        return loanString + u'|' + item + u'|';
    return loanString + item + u'|';
}

} // namespace

QStringList loanItems(const QString &loanString)
{
    if (loanString.isEmpty())
        return {};
    QStringList items = loanString.split(u'|');
    if (loanString.endsWith(u'|'))
        items.removeLast();
    return items;
}

QString joinLoanItems(const QStringList &items)
{
    if (items.isEmpty())
        return kNoLoansMarker;
    return items.join(u'|') + u'|';
}

QString titleItem(const QString &title)
{
    QString item = title;
    item.replace(u'|', u'｜');
    return item;
}

LoanStrings withLoanAppended(const ReaderRecord &reader, const QString &bookNumber,
                             const QString &dateText, const QString &title)
{
    return {appended(reader.bookNumbers, bookNumber), appended(reader.lendingDates, dateText),
            appended(reader.titles, titleItem(title))};
}

} // namespace songtao
