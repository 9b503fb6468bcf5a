/*
 * Checks and writes catalogue changes. checkBookValues applies the text rules to a book's sixteen
 * values. addBook, changeBook and deleteBook each run their checks and their write inside one
 * write transaction through underWriteLock. Every result comes back as a BookEditOutcome carrying
 * a message for the librarian, and any outcome other than Done leaves the library unchanged.
 */
#include "catalogue/bookedit.h"

#include "circulation/circulation.h"
#include "common/cleankey.h"
#include "store/bookstable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/schema.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Out by the lent-out table; nothing when it cannot be read.
std::optional<bool> isLent(Database &database, const QString &bookNumber)
{
    std::optional<LentRecord> record;
    // Only a failed read gives nothing. A successful read with no record, or with a record not
    // out, means not lent.
    if (!LentTable(database).find(bookNumber, record))
        return std::nullopt;
    return record && record->isOut();
}

BookEditOutcome numberExists(const QString &bookNumber)
{
    return {BookEditResult::NumberExists,
            u"图书编号 "_s + bookNumber + u" 已有图书使用，确定还要用这个编号吗？"_s};
}

// Runs `body` in a write transaction, committed only when it succeeds.
template<typename Body>
BookEditOutcome underWriteLock(Database &database, const QString &failure, Body body)
{
    // When the begin fails, the shared busy text is used if the database was busy; otherwise the
    // caller's failure text is used.
    if (!database.beginWriteTransaction())
        return {BookEditResult::WriteFailed, database.wasBusy() ? kLibraryBusyText : failure};
    BookEditOutcome outcome = body();
    // Any outcome that is not Done is rolled back, including the NumberExists question, so nothing
    // partly written stays.
    if (outcome.result != BookEditResult::Done) {
        database.rollbackTransaction();
        return outcome;
    }
    // A failed commit is rolled back and reported with the caller's failure text in place of the
    // success message.
    if (!database.commitTransaction()) {
        database.rollbackTransaction();
        return {BookEditResult::WriteFailed, failure};
    }
    return outcome;
}

} // namespace

BookEditOutcome checkBookValues(const QStringList &values)
{
    // The count is checked first because the lookups below index values by field position.
    if (values.size() != kBookFieldCount)
        return {BookEditResult::WriteFailed, u"图书数据的字段个数不对"_s};
    const QString &number = values.at(fieldIndex(BookField::BookNumber));
    if (number.isEmpty())
        return {BookEditResult::NoNumber, u"请输入图书编号"_s};
    if (number == kNoLoansMarker)
        return {BookEditResult::ZeroNumber, kZeroBookNumberText};
    const QStringList &names = bookColumns();
    // Values and column names are walked in step, so the message names the first offending column.
    // For each value the separator test comes before textRefusal.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].contains(u'|') || values[i].contains(u','))
            return {BookEditResult::ForbiddenText, names.at(i) + u"中不能有“|”或“,”"_s};
        if (QString refusal = textRefusal(values[i], names.at(i)); !refusal.isEmpty())
            return {BookEditResult::ForbiddenText, refusal};
    }
    return {BookEditResult::Done, {}};
}

BookEditOutcome addBook(Database &database, const QStringList &values, bool duplicateConfirmed)
{
    const BookEditOutcome check = checkBookValues(values);
    if (check.result != BookEditResult::Done)
        return check;
    return underWriteLock(database, u"添加图书失败"_s, [&]() -> BookEditOutcome {
        const QString &number = values.at(fieldIndex(BookField::BookNumber));
        BooksTable books(database);
        const std::optional<qint64> existing = books.countWithNumber(number);
        if (!existing)
            return {BookEditResult::WriteFailed, u"读取图书数据失败"_s};
        // With duplicateConfirmed, only the count read has to succeed; any count is then accepted.
        if (*existing > 0 && !duplicateConfirmed)
            return numberExists(number);
        if (!books.insert(values))
            return {BookEditResult::WriteFailed, u"添加图书失败"_s};
        return {BookEditResult::Done,
                u"已添加图书："_s + number + u' ' + values.at(fieldIndex(BookField::Title))};
    });
}

BookEditOutcome changeBook(Database &database, const QString &bookNumber, const QStringList &values,
                           bool duplicateConfirmed, const QStringList *seen)
{
    const BookEditOutcome check = checkBookValues(values);
    if (check.result != BookEditResult::Done)
        return check;
    return underWriteLock(database, u"修改图书失败"_s, [&]() -> BookEditOutcome {
        BooksTable books(database);
        std::optional<TableRows> stored = books.withBookNumber(bookNumber);
        if (!stored)
            return {BookEditResult::WriteFailed, u"读取图书数据失败"_s};
        // An empty number is treated as no book, even when stored rows carry an empty number.
        if (bookNumber.isEmpty() || !stored->next())
            return {BookEditResult::NoSuchBook, u"没有图书编号为 "_s + bookNumber + u" 的图书"_s};
        // The whole stored row is compared with the values the form was opened with. Without seen,
        // this test is skipped.
        const bool changedMeanwhile = seen && stored->values() != *seen;
        // The result set is released before the further reads and the update below.
        stored.reset();
        if (changedMeanwhile)
            return {BookEditResult::Stale,
                    u"图书 "_s + bookNumber + u" 的信息已在别处改变，未修改。请重新打开后再修改"_s};
        const QString &number = values.at(fieldIndex(BookField::BookNumber));
        // The lent and duplicate tests run only when the number changes. Keeping the number skips
        // both, so a number already shared with another book does not block other edits.
        if (number != bookNumber) {
            // Loans find their book by its number: a lent book keeps it.
            const std::optional<bool> lent = isLent(database, bookNumber);
            if (!lent)
                return {BookEditResult::WriteFailed, u"读取借出数据失败"_s};
            if (*lent)
                return {BookEditResult::Lent, u"该图书已借出，不能更改图书编号！"_s};
            const std::optional<qint64> taken = books.countWithNumber(number);
            if (!taken)
                return {BookEditResult::WriteFailed, u"读取图书数据失败"_s};
            if (*taken > 0 && !duplicateConfirmed)
                return numberExists(number);
        }
        if (!books.updateFirst(bookNumber, values))
            return {BookEditResult::WriteFailed, u"修改图书失败"_s};
        return {BookEditResult::Done,
                u"已修改图书："_s + number + u' ' + values.at(fieldIndex(BookField::Title))};
    });
}

BookEditOutcome deleteBook(Database &database, const QString &bookNumber)
{
    return underWriteLock(database, u"删除图书失败"_s, [&]() -> BookEditOutcome {
        BooksTable books(database);
        const std::optional<qint64> existing = books.countWithNumber(bookNumber);
        if (!existing)
            return {BookEditResult::WriteFailed, u"读取图书数据失败"_s};
        // As in changeBook, an empty number counts as no book, whatever rows carry it.
        if (bookNumber.isEmpty() || *existing == 0)
            return {BookEditResult::NoSuchBook, u"没有图书编号为 "_s + bookNumber + u" 的图书"_s};
        // The loan check follows the existence check, so a missing book is reported as missing
        // rather than as a loan-read failure.
        const std::optional<bool> lent = isLent(database, bookNumber);
        if (!lent)
            return {BookEditResult::WriteFailed, u"读取借出数据失败"_s};
        if (*lent)
            return {BookEditResult::Lent, u"该图书已借出，不能删除！"_s};
        if (!books.removeFirst(bookNumber))
            return {BookEditResult::WriteFailed, u"删除图书失败"_s};
        return {BookEditResult::Done, u"已删除图书："_s + bookNumber};
    });
}

} // namespace songtao
