/*
 * Changes a reader's class, name and card number inside one write transaction. editReader first
 * refuses what needs no reading: blank values, the no-loans marker as a card number, and text that
 * textRefusal rejects. It then opens the write transaction and hands the rest to checkAndWrite.
 * checkAndWrite reads the stored record, checks it for staleness, completeness, a taken card
 * number and books out, and then writes. It reports through `written` whether rows were changed,
 * and editReader commits only then and rolls back every other outcome, so a refusal never leaves a
 * partial change behind.
 */
#include "readers/readeredit.h"

#include "circulation/circulation.h"
#include "common/cleankey.h"
#include "store/database.h"
#include "store/lendingreaderstable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

namespace {

// Inside the open write transaction: what the change becomes, or the
// refusal. `written` tells whether the change was written.
ReaderEditOutcome checkAndWrite(Database &database, const QString &cardNumber,
                                const ReaderChange &change, bool &written)
{
    // Set first so that every early return below leaves it false, which makes editReader roll
    // back.
    written = false;
    ReadersTable readers(database);
    std::optional<ReaderRecord> reader;
    // A false lookup is a failed read, not a missing reader; a card no reader holds leaves
    // `reader` empty and is refused on the next check.
    if (!readers.lookup(cardNumber, reader))
        return {ReaderEditResult::WriteFailed, u"读取读者数据失败"_s};
    // An empty card number is refused as unknown, even if the table held a row with an empty card.
    if (cardNumber.isEmpty() || !reader)
        return {ReaderEditResult::NoSuchReader, u"无该借书证号："_s + cardNumber};
    // Only the values the caller says it saw are compared, so a change without seen values, such
    // as the one from the four-string editReader, is never refused as stale.
    if ((change.seenClassName && *change.seenClassName != reader->className)
        || (change.seenName && *change.seenName != reader->name))
        return {ReaderEditResult::Stale,
                u"该读者的信息已改变（现为 "_s + reader->className + u' ' + reader->name
                    + u"），未修改。请核对现在的信息后再修改"_s};

    // Values not given fall back to the stored ones, so a change that names only the class keeps
    // the stored name and card number.
    const QString newClass = change.className.value_or(reader->className).trimmed();
    const QString newName = change.name.value_or(reader->name).trimmed();
    const QString newCard = change.cardNumber.value_or(cardNumber).trimmed();
    // Given values were already refused when blank, so this catches a stored fallback value that
    // is blank after trimming.
    if (newClass.isEmpty() || newName.isEmpty() || newCard.isEmpty())
        return {ReaderEditResult::Incomplete, u"请输入完整的读者信息"_s};
    if (newCard == kNoLoansMarker)
        return {ReaderEditResult::ZeroCardNumber, kZeroCardNumberText};
    // Stored old values are compared with trimmed new ones, so a stored name with blanks at its
    // ends counts as a change and is written back trimmed.
    if (reader->className == newClass && reader->name == newName && newCard == cardNumber)
        return {ReaderEditResult::Unchanged, u"读者信息没有改变"_s};

    const bool cardChanges = newCard != cardNumber;
    if (cardChanges) {
        std::optional<ReaderRecord> other;
        if (!readers.lookup(newCard, other))
            return {ReaderEditResult::WriteFailed, u"读取读者数据失败"_s};
        // Another reader already holds the new card number; its row is left as it is.
        if (other)
            return {ReaderEditResult::CardNumberTaken, u"已有读者使用以下借书证号："_s + newCard};
        // Books out by the reader's own record, or by the lent-out table:
        // either way the card number is printed on a loan that is not back.
        const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
        if (!out)
            return {ReaderEditResult::WriteFailed, u"读取借出数据失败"_s};
        // The reader's book-number column holds something other than the no-loans marker, or some
        // lent-out row's value is the old card number.
        if (reader->bookNumbers != kNoLoansMarker
            || std::find(out->cbegin(), out->cend(), cardNumber) != out->cend())
            return {ReaderEditResult::HoldsBooks, u"该读者有图书未还，不能更改借书证号！"_s};
    }

    // Short-circuits, so a failed identity update skips both renames; any failure returns with
    // `written` false and all writes are rolled back.
    if (!readers.updateIdentity(cardNumber, newClass, newName, newCard)
        || (cardChanges && !LentTable(database).changeCardNumber(cardNumber, newCard))
        // The reader's lendings stay the reader's in the statistics.
        || (cardChanges && !LendingReadersTable(database).changeCardNumber(cardNumber, newCard)))
        return {ReaderEditResult::WriteFailed, u"修改读者信息失败"_s};
    // Reached only after every needed write succeeded.
    written = true;
    QString message =
        u"已修改读者信息："_s + newClass + u' ' + newName + u"，借书证号 "_s + newCard;
    if (cardChanges)
        message += u"（原借书证号 "_s + cardNumber + u'）';
    return {ReaderEditResult::Changed, message};
}

} // namespace

ReaderEditOutcome editReader(Database &database, const QString &cardNumber,
                             const ReaderChange &change)
{
    // Refusals that need no reading come first, so that they never wait for
    // another program's write lock.
    const auto blank = [](const std::optional<QString> &value) {
        return value && value->trimmed().isEmpty();
    };
    // These run before the transaction, so a refusal never opens one.
    if (blank(change.className) || blank(change.name) || blank(change.cardNumber))
        return {ReaderEditResult::Incomplete, u"请输入完整的读者信息"_s};
    // Only a given card number is tested here; a stored card that falls back is tested in
    // checkAndWrite.
    if (change.cardNumber && change.cardNumber->trimmed() == kNoLoansMarker)
        return {ReaderEditResult::ZeroCardNumber, kZeroCardNumberText};
    // Only the given values are checked, each paired with the field name that textRefusal puts in
    // its message.
    for (const auto &[value, name] : {std::pair{&change.className, u"班别"_s},
                                      {&change.name, u"姓名"_s},
                                      {&change.cardNumber, u"借书证号"_s}}) {
        if (!*value)
            continue;
        if (QString refusal = textRefusal((*value)->trimmed(), name); !refusal.isEmpty())
            return {ReaderEditResult::ForbiddenText, refusal};
    }

    // When another program holds the write lock, the busy text is shown in place of the generic
    // failure.
    if (!database.beginWriteTransaction())
        return {ReaderEditResult::WriteFailed,
                database.wasBusy() ? kLibraryBusyText : u"修改读者信息失败"_s};
    bool written = false;
    ReaderEditOutcome outcome = checkAndWrite(database, cardNumber, change, written);
    // Every refusal, Unchanged included, ends the transaction without writing.
    if (!written) {
        database.rollbackTransaction();
        return outcome;
    }
    // On a failed commit the Changed message is replaced, so the librarian is never told of a
    // change that was not saved.
    if (!database.commitTransaction()) {
        database.rollbackTransaction();
        return {ReaderEditResult::WriteFailed, u"修改读者信息失败"_s};
    }
    return outcome;
}

ReaderEditOutcome editReader(Database &database, const QString &cardNumber,
                             const QString &className, const QString &name,
                             const QString &newCardNumber)
{
    // No seen values are passed, so this form of the call never checks for staleness.
    return editReader(database, cardNumber, ReaderChange{className, name, newCardNumber, {}, {}});
}

} // namespace songtao
