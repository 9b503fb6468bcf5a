/*
 * Compares 借出数据 with the loan strings kept in each reader's row, in both directions, and returns
 * one Chinese line per disagreement, sorted. Gives nullopt when either table cannot be read.
 */
#include "maintenance/loancheck.h"

#include "circulation/loanstrings.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

std::optional<QStringList> loanMismatches(Database &database)
{
    const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    if (!out || !readers)
        return std::nullopt;
    // Every lookup finds a card's first row, so that row's strings count.
    QHash<QString, QStringList> booksByCard;
    for (const ReaderRecord &reader : *readers) {
        // Later rows with a card already seen are ignored, so each card keeps the strings of its
        // first row.
        if (!booksByCard.contains(reader.cardNumber))
            booksByCard.insert(reader.cardNumber, loanItems(reader.bookNumbers));
    }
    QStringList mismatches;
    // Each entry of `out` maps a book number to a card number. A card that no reader row holds,
    // and a book missing from that card's strings, are reported separately.
    for (auto loan = out->cbegin(); loan != out->cend(); ++loan) {
        const auto books = booksByCard.constFind(loan.value());
        if (books == booksByCard.cend())
            mismatches << u"借出数据中图书 "_s + loan.key() + u" 借给 "_s + loan.value()
                    + u"，但读者数据中没有此借书证号"_s;
        else if (!books->contains(loan.key()))
            mismatches << u"借出数据中图书 "_s + loan.key() + u" 借给 "_s + loan.value()
                    + u"，但该读者的借书记录中没有此书"_s;
    }
    for (auto reader = booksByCard.cbegin(); reader != booksByCard.cend(); ++reader) {
        for (const QString &book : reader.value()) {
            // The no-loans marker and empty items are not books. value() yields an empty string
            // for a book that is not out, and that differs from any non-empty card.
            if (book != kNoLoansMarker && !book.isEmpty() && out->value(book) != reader.key())
                mismatches << u"读者 "_s + reader.key() + u" 的借书记录中有图书 "_s + book
                        + u"，但借出数据中此书未借给该读者"_s;
        }
    }
    mismatches.sort();
    return mismatches;
}

} // namespace songtao
