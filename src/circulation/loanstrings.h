#pragma once

#include "store/readerrecord.h"

#include <QString>
#include <QStringList>

namespace songtao {

// A reader's loans live in three parallel texts of the reader's row (see
// LoanStrings): book numbers, lending dates and titles, each item followed
// by "|", or the no-loans marker "0".

// The items of one loan string: every "|" ends an item, the last one opens
// none; "0" is the single item "0" and an empty text has no items.
QStringList loanItems(const QString &loanString);

// Items joined back, each followed by "|"; "0" when there are none.
QString joinLoanItems(const QStringList &items);

// A title item may not hold "|", which would split it; the full-width "｜"
// stands in for it.
QString titleItem(const QString &title);

// The reader's strings with one more loan at the end. Each string is tested
// for the "0" marker on its own.
LoanStrings withLoanAppended(const ReaderRecord &reader, const QString &bookNumber,
                             const QString &dateText, const QString &title);

} // namespace songtao
