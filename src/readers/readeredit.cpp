#include "readers/readeredit.h"

#include "circulation/circulation.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ReaderEditOutcome editReader(Database &database, const QString &cardNumber,
                             const QString &className, const QString &name,
                             const QString &newCardNumber)
{
    const QString newClass = className.trimmed();
    const QString newName = name.trimmed();
    const QString newCard = newCardNumber.trimmed();
    if (newClass.isEmpty() || newName.isEmpty() || newCard.isEmpty())
        return {ReaderEditResult::Incomplete, u"请输入完整的读者信息"_s};
    if (newCard == kNoLoansMarker)
        return {ReaderEditResult::ZeroCardNumber, kZeroCardNumberText};

    ReadersTable readers(database);
    std::optional<ReaderRecord> reader;
    if (!readers.lookup(cardNumber, reader))
        return {ReaderEditResult::WriteFailed, u"读取读者数据失败"_s};
    if (cardNumber.isEmpty() || !reader)
        return {ReaderEditResult::NoSuchReader, u"无该借书证号："_s + cardNumber};
    if (reader->className == newClass && reader->name == newName && newCard == cardNumber)
        return {ReaderEditResult::Unchanged, u"读者信息没有改变"_s};

    const bool cardChanges = newCard != cardNumber;
    if (cardChanges) {
        std::optional<ReaderRecord> other;
        if (!readers.lookup(newCard, other))
            return {ReaderEditResult::WriteFailed, u"读取读者数据失败"_s};
        if (other)
            return {ReaderEditResult::CardNumberTaken, u"已有读者使用以下借书证号："_s + newCard};
        // Books out by the reader's own record, or by the lent-out table:
        // either way the card number is printed on a loan that is not back.
        const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
        if (!out)
            return {ReaderEditResult::WriteFailed, u"读取借出数据失败"_s};
        if (reader->bookNumbers != kNoLoansMarker
            || std::find(out->cbegin(), out->cend(), cardNumber) != out->cend())
            return {ReaderEditResult::HoldsBooks, u"该读者有图书未还，不能更改借书证号！"_s};
    }

    if (!database.beginTransaction())
        return {ReaderEditResult::WriteFailed, u"修改读者信息失败"_s};
    const bool written = readers.updateIdentity(cardNumber, newClass, newName, newCard)
        && (!cardChanges || LentTable(database).changeCardNumber(cardNumber, newCard));
    if (!written || !database.commitTransaction()) {
        database.rollbackTransaction();
        return {ReaderEditResult::WriteFailed, u"修改读者信息失败"_s};
    }
    QString message =
        u"已修改读者信息："_s + newClass + u' ' + newName + u"，借书证号 "_s + newCard;
    if (cardChanges)
        message += u"（原借书证号 "_s + cardNumber + u'）';
    return {ReaderEditResult::Changed, message};
}

} // namespace songtao
