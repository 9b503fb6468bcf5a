#pragma once

#include "records/isbnlookup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

// A delivery's ISBNs looked up one after another: the first record found
// for each becomes a row of the books import's workbook.
struct DeliveryLookup
{
    QList<QStringList> books; // the sixteen values, in the list's order
    QStringList notFound; // the ISBNs no server had a record of
    QStringList notAsked; // the ISBNs no server answered for
    QStringList notIsbn; // lines that are no ISBN, as given
    QStringList failures; // servers that did not answer, each once
    int serversAnswered = 0; // the most that answered any one ISBN
};

// The ISBNs of a list, one a line: blank lines skipped, each kept as given.
QStringList isbnLines(const QByteArray &text);

// Asks the servers for each ISBN. A server that does not answer is not
// asked again for the rest, so that a list does not wait on it line by line.
DeliveryLookup lookUpDelivery(const QStringList &isbns, QList<LookupServer> servers,
                              int timeoutSeconds = kLookupSeconds);

// The books as a .xlsx workbook laid out for the books import: its sheet,
// the sixteen headings, then one row per book. Empty when it cannot be made.
QByteArray deliveryWorkbook(const QList<QStringList> &books);

} // namespace songtao
