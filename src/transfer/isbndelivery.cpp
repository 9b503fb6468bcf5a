/*
 * Builds a delivery from a list of ISBNs. The text is split into trimmed lines, and each line is
 * checked and then looked up on the servers. The first record found for each ISBN becomes a row of
 * a books-import workbook. lookUpDelivery shrinks its server list as servers fail, so later ISBNs
 * are not sent to them.
 */
#include "transfer/isbndelivery.h"

#include "records/isbn.h"
#include "transfer/templates.h"
#include "workbook/xlsxwriter.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QStringList isbnLines(const QByteArray &text)
{
    QStringList lines;
    // A list saved by a spreadsheet on Windows carries a byte order mark and
    // carriage returns.
    for (const QString &line : QString::fromUtf8(text).remove(u'\uFEFF').split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

DeliveryLookup lookUpDelivery(const QStringList &isbns, QList<LookupServer> servers,
                              int timeoutSeconds)
{
    DeliveryLookup delivery;
    for (const QString &isbn : isbns) {
        if (checkIsbn(isbn).kind == IsbnKind::NotIsbn) {
            delivery.notIsbn << isbn;
            continue;
        }
        // Once every server has failed, each remaining ISBN is listed as not asked, with no
        // request.
        if (servers.isEmpty()) {
            delivery.notAsked << isbn;
            continue;
        }
        const LookupOutcome outcome = lookUpIsbn(isbn, servers, timeoutSeconds);
        delivery.failures << outcome.failures;
        delivery.serversAnswered = std::max(delivery.serversAnswered, outcome.serversAnswered);
        // servers is this function's own copy, taken by value, so dropping the failed ones
        // shortens only this lookup's list.
        servers.removeIf([&outcome](const LookupServer &server) {
            return outcome.failedTargets.contains(server.target);
        });
        // Only the first record of a found ISBN is kept.
        if (outcome.serversAnswered == 0)
            delivery.notAsked << isbn;
        else if (outcome.books.isEmpty())
            delivery.notFound << isbn;
        else
            delivery.books << outcome.books.first();
    }
    return delivery;
}

QByteArray deliveryWorkbook(const QList<QStringList> &books)
{
    TableSheet sheet{templateSheetName(WorkbookTemplate::Books),
                     {textRow(templateHeadings(WorkbookTemplate::Books))}};
    for (const QStringList &book : books)
        sheet.rows << textRow(book);
    return xlsx::buildTableWorkbook({sheet});
}

} // namespace songtao
