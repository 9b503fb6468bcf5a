#include "readers/readerregister.h"

#include "circulation/circulation.h"
#include "common/classorder.h"
#include "common/cleankey.h"
#include "common/dialogs.h"
#include "common/numbertext.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Only ASCII letters fold; every other character compares exactly.
QString foldAsciiLetters(QString text)
{
    // Moves a–z down to A–Z by code: 'b' − 'a' + 'A' gives 'B'. Full-width letters lie outside a–z
    // and stay as they are.
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - u'a' + u'A'));
    }
    return text;
}

} // namespace

std::optional<ReaderRecord> lookupReader(Database &database, const QString &cardNumber)
{
    // An empty card number returns nothing without a query.
    if (cardNumber.isEmpty())
        return std::nullopt;
    return ReadersTable(database).find(cardNumber);
}

bool lookupReader(Database &database, const QString &cardNumber, std::optional<ReaderRecord> &found)
{
    // Cleared first, so neither an empty card nor a failed lookup leaves an earlier reader in
    // `found`.
    found.reset();
    // An empty card number counts as a successful read that found no reader.
    if (cardNumber.isEmpty())
        return true;
    return ReadersTable(database).lookup(cardNumber, found);
}

std::optional<QList<ReaderListRow>> readReaderList(Database &database)
{
    // Only the columns the list needs: 5,000 readers are read on every
    // visit and refill.
    std::optional<TableRows> readers = ReadersTable(database).listed();
    // An empty table returns nothing, the same as a failed query.
    if (!readers || !readers->count())
        return std::nullopt;
    QList<ReaderListRow> rows;
    rows.reserve(readers->total());
    // Numbers count from 1 in table order. Filtering keeps them, so a filtered row still shows its
    // place in the whole list.
    int number = 0;
    while (readers->next()) {
        QString booksOut = readers->value(3);
        if (booksOut == kNoLoansMarker)
            booksOut.clear();
        // Columns 0 to 4 of the listed query are class, name, card number, book numbers and
        // lending dates.
        rows.append({++number, readers->value(0), readers->value(1), readers->value(2), booksOut,
                     readers->value(4)});
    }
    return rows;
}

QList<ReaderListRow> filterReaders(const QList<ReaderListRow> &rows, const QString &text,
                                   const QString &className)
{
    // The class is matched exactly first. The survivors are then filtered again by text with an
    // empty class, which ends the recursion.
    if (!className.isEmpty()) {
        QList<ReaderListRow> ofClass;
        for (const ReaderListRow &row : rows) {
            if (row.className == className)
                ofClass.append(row);
        }
        return filterReaders(ofClass, text);
    }
    const QString wanted = text.trimmed();
    // A blank search keeps every row, in its order.
    if (wanted.isEmpty())
        return rows;
    // Qt's case folding would also match full-width and other non-ASCII
    // letters to each other, which the catalogue's search does not do.
    const QString folded = foldAsciiLetters(wanted);
    // Each call folds a copy of the value. For example, the text "ab" folds to "AB" and finds the
    // card "xab12", which folds to "XAB12".
    const auto contains = [&](const QString &value) {
        return foldAsciiLetters(value).contains(folded);
    };
    QList<ReaderListRow> found;
    for (const ReaderListRow &row : rows) {
        // A match in any one of the three fields is enough.
        if (contains(row.name) || contains(row.className) || contains(row.cardNumber))
            found.append(row);
    }
    return found;
}

QStringList readerClasses(const QList<ReaderListRow> &rows)
{
    QStringList classes;
    QSet<QString> seen;
    for (const ReaderListRow &row : rows) {
        // The set keeps the first occurrence of each class, and an empty class name is kept too.
        // sortClasses then reorders the list, so list order does not matter.
        if (!seen.contains(row.className)) {
            seen.insert(row.className);
            classes << row.className;
        }
    }
    sortClasses(classes);
    return classes;
}

QString readerCountText(qsizetype count)
{
    return u"当前读者数量："_s + integerText(count) + u"个"_s;
}

std::optional<ReaderRecord> ReaderRegister::view(const QString &cardNumber,
                                                 RegisterOutcome &outcome)
{
    // An empty card sends the focus back to the card box so the librarian can type one.
    if (cardNumber.isEmpty()) {
        outcome.focusCardBox = true;
        m_dialogs.notify(u"请输入借书证号"_s, kNoticeTitle);
        return std::nullopt;
    }
    // lookupReader gives nothing for a failed query too, so a failed read is also reported as an
    // unknown card.
    std::optional<ReaderRecord> reader = lookupReader(m_database, cardNumber);
    if (!reader)
        m_dialogs.notify(u"无该借书证号"_s, kNoticeTitle);
    return reader;
}

RegisterOutcome ReaderRegister::remove(const QString &cardNumber)
{
    RegisterOutcome outcome;
    if (cardNumber.isEmpty()) {
        outcome.focusCardBox = true;
        m_dialogs.notify(u"请输入借书证号"_s, kNoticeTitle);
        return outcome;
    }
    ReadersTable readers(m_database);
    const std::optional<ReaderRecord> reader = readers.find(cardNumber);
    if (!reader) {
        m_dialogs.notify(u"不存在以下借书证号"_s + cardNumber, kNoticeTitle);
    } else if (reader->bookNumbers != kNoLoansMarker) {
        m_dialogs.notify(u"该读者有图书未还，不能删除！"_s, kWarningTitle);
    } else if (m_dialogs.confirm(u"确定要删除读者吗？ "_s + cardNumber, kNoticeTitle)) {
        // The question took its time: a book lent meanwhile keeps the reader.
        const qint64 deleted = readers.removeHoldingNoBook(cardNumber);
        if (deleted == 0)
            m_dialogs.notify(u"该读者有图书未还，不能删除！"_s, kWarningTitle);
        outcome.refillList = deleted > 0;
    }
    return outcome;
}

RegisterOutcome ReaderRegister::add(const QString &className, const QString &name,
                                    const QString &cardNumber)
{
    RegisterOutcome outcome;
    // The values are taken as typed, without trimming, unlike editReader.
    if (className.isEmpty() || name.isEmpty() || cardNumber.isEmpty()) {
        m_dialogs.notify(u"请输入完整的读者信息"_s, kNoticeTitle);
        return outcome;
    }
    if (cardNumber == kNoLoansMarker) {
        m_dialogs.notify(kZeroCardNumberText, kNoticeTitle);
        return outcome;
    }
    // The first refusal found is shown. The card number goes through keyRefusal, the class and
    // name through textRefusal.
    for (const QString &refusal : {textRefusal(className, u"班别"_s), textRefusal(name, u"姓名"_s),
                                   keyRefusal(cardNumber, u"借书证号"_s)}) {
        if (!refusal.isEmpty()) {
            m_dialogs.notify(refusal, kNoticeTitle);
            return outcome;
        }
    }
    ReadersTable readers(m_database);
    std::optional<ReaderRecord> existing;
    // A failed read returns with no message and no refill.
    if (!readers.lookup(cardNumber, existing))
        return outcome;
    if (existing) {
        m_dialogs.notify(u"已读者人使用以下借书证号："_s + cardNumber, kNoticeTitle);
        return outcome;
    }
    // A new reader starts with the no-loans marker in each of the three remaining columns.
    if (readers.insert(
            {className, name, cardNumber, kNoLoansMarker, kNoLoansMarker, kNoLoansMarker}))
        outcome.refillList = true;
    else
        m_dialogs.notify(u"添加读者表失败"_s, kNoticeTitle);
    return outcome;
}

} // namespace songtao
