/*
 * Keeps a waiting queue of readers for each title, keyed by title plus author. When a copy comes
 * back it is held for the first waiting reader until a last day set by the rules' holdDays. A hold
 * that runs out ends that reservation and passes the copy to the next waiting reader.
 * settledReservations works out that passing in memory only; settleExpiredHolds writes the result
 * back, and reserve, cancelTitle and list settle before they read. The free functions write
 * through the given database and open no transaction of their own. Reservations::reserve and
 * cancelTitle open a write transaction and either commit it or roll it back through failed and
 * refused.
 */
#include "circulation/reservations.h"

#include "circulation/circulation.h"
#include "circulation/lendingrules.h"
#include "common/cleankey.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "store/bookstable.h"
#include "store/bookstatustable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Text that cannot be read gives an invalid QDate, and holdsOn treats such a date as a hold still
// running.
QDate storedDay(const QString &text)
{
    const QDateTime moment = parseDateTimeText(text);
    return moment == invalidDateTime() ? QDate() : moment.date();
}

// A reservation is for a title, not a copy, so any copy with the same title and author serves it.
bool isOf(const ReservationRecord &record, const TitleKey &key)
{
    return record.title == key.title && record.author == key.author;
}

// Gives `bookNumber` to the first reader waiting for `key`, if any.
bool holdForNext(Database &database, QDate today, const TitleKey &key, const QString &bookNumber,
                 std::optional<ReservationRecord> *heldFor = nullptr)
{
    ReservationsTable table(database);
    const std::optional<QList<ReservationRecord>> all = table.all();
    if (!all)
        return false;
    // The rows are taken in the order all() returns, and the first one that is waiting (holds no
    // copy) gets the book.
    for (const ReservationRecord &record : *all) {
        if (!isOf(record, key) || !record.heldBook.isEmpty())
            continue;
        const int days = readLendingRules(database).holdDays;
        // The last day is today plus holdDays, so with 7 days a copy held on day 1 is kept through
        // day 8.
        if (!table.setHold(record, bookNumber, dateText(today.addDays(days))))
            return false;
        if (heldFor)
            *heldFor = record;
        return true;
    }
    // Nobody waiting is not a failure: the result is true and heldFor is left untouched.
    return true;
}

QString readerText(Database &database, const QString &cardNumber)
{
    std::optional<ReaderRecord> reader;
    // A failed lookup is ignored; without a reader row, the notice carries only the card number.
    ReadersTable(database).lookup(cardNumber, reader);
    return reader ? holdNoticeText(reader->className, reader->name, cardNumber)
                  : holdNoticeText({}, {}, cardNumber);
}

} // namespace

std::optional<TitleKey> titleKeyOf(Database &database, const QString &bookNumber)
{
    std::optional<TableRows> rows = BooksTable(database).withBookNumber(bookNumber);
    // A book number with no row gives nothing, and callers take that as nothing to reserve, hold
    // or refuse.
    if (!rows || !rows->next())
        return std::nullopt;
    return TitleKey{rows->value(fieldIndex(BookField::Title)),
                    rows->value(fieldIndex(BookField::Author))};
}

QString holdNoticeText(const QString &className, const QString &name, const QString &cardNumber)
{
    return u"预约：请留给 "_s + className + u' ' + name + u"（"_s + cardNumber + u"）"_s;
}

bool holdsOn(const ReservationRecord &record, QDate today)
{
    if (record.heldBook.isEmpty())
        return false;
    const QDate until = storedDay(record.heldUntil);
    // A last day that cannot be read keeps the hold rather than hand the
    // copy to the wrong reader; the librarian can cancel it.
    return !until.isValid() || !today.isValid() || until >= today;
}

// The result lacks every row whose hold ran out, since the reservation ends. A copy with nobody
// left waiting simply drops out, held by no row.
QList<ReservationRecord> settledReservations(QList<ReservationRecord> records, QDate today,
                                             int holdDays)
{
    // The next reader's hold starts the day after the last one ended, as if
    // it had been passed on that very day: the state is the same whenever a
    // desk first looks, and a hold given here may itself have run out.
    for (bool passedOn = true; passedOn;) {
        // Each pass handles one expired hold and then starts again. This matters because takeAt
        // shifts the indexes, and because a hold passed on just now may itself be over. For
        // example, with holdDays 7 and a hold that ended on day 10, the next reader holds from day
        // 11 to day 18. If today is day 20, the next pass passes the copy on again, starting from
        // day 19. The loop ends because every pass removes one row.
        passedOn = false;
        for (qsizetype i = 0; i < records.size() && !passedOn; ++i) {
            if (records[i].heldBook.isEmpty() || holdsOn(records[i], today))
                continue;
            const ReservationRecord expired = records.takeAt(i);
            // Only a readable last day reaches this line, because holdsOn keeps any hold whose day
            // cannot be read.
            const QDate start = storedDay(expired.heldUntil).addDays(1);
            for (ReservationRecord &next : records) {
                if (isOf(next, {expired.title, expired.author}) && next.heldBook.isEmpty()) {
                    next.heldBook = expired.heldBook;
                    next.heldUntil = dateText(start.addDays(holdDays));
                    break;
                }
            }
            passedOn = true;
        }
    }
    return records;
}

bool settleExpiredHolds(Database &database, QDate today)
{
    ReservationsTable table(database);
    const std::optional<QList<ReservationRecord>> all = table.all();
    if (!all)
        return false;
    // When no hold has run out, nothing is written.
    if (std::none_of(all->begin(), all->end(), [&](const ReservationRecord &record) {
            return !record.heldBook.isEmpty() && !holdsOn(record, today);
        }))
        return true;
    // The rows are written to what the rule computes, so that the counter
    // and every list read alone agree on who a copy is kept for.
    const QList<ReservationRecord> settled =
        settledReservations(*all, today, readLendingRules(database).holdDays);
    // A card plus a title key names a single row, because reserve refuses a second reservation of
    // the same title for the same card.
    const auto sameReservation = [](const ReservationRecord &a, const ReservationRecord &b) {
        return a.cardNumber == b.cardNumber && a.title == b.title && a.author == b.author;
    };
    for (const ReservationRecord &record : *all) {
        const auto now = std::find_if(settled.begin(), settled.end(), [&](const auto &other) {
            return sameReservation(record, other);
        });
        // A row missing from the settled list has ended and is deleted; a row whose copy or last
        // day changed is rewritten.
        if (now == settled.end()) {
            if (!table.remove(record))
                return false;
        } else if (now->heldBook != record.heldBook || now->heldUntil != record.heldUntil) {
            if (!table.setHold(record, now->heldBook, now->heldUntil))
                return false;
        }
    }
    return true;
}

bool holdReturnedBook(Database &database, QDate today, const QString &bookNumber, QString &notice)
{
    notice.clear();
    // A library with no reservations table has nothing to hold, which is success and leaves the
    // notice empty.
    if (!database.tableExists(kReservationsTable))
        return true;
    const std::optional<TitleKey> key = titleKeyOf(database, bookNumber);
    if (!key)
        return true;
    std::optional<ReservationRecord> heldFor;
    if (!holdForNext(database, today, *key, bookNumber, &heldFor))
        return false;
    if (heldFor)
        notice = readerText(database, heldFor->cardNumber);
    return true;
}

std::optional<QString> holdRefusal(Database &database, QDate today, const QString &bookNumber,
                                   const QString &cardNumber)
{
    // The result is nullopt when the rows cannot be read, an empty string when lending is allowed,
    // and a message when another reader's current hold covers this copy. A hold that has run out
    // but is not yet settled does not block.
    const std::optional<QList<ReservationRecord>> all = ReservationsTable(database).all();
    if (!all)
        return std::nullopt;
    for (const ReservationRecord &record : *all) {
        if (record.heldBook == bookNumber && holdsOn(record, today)
            && record.cardNumber != cardNumber)
            return u"该图书已为预约的读者保留，不能借给其他读者（"_s
                + readerText(database, record.cardNumber) + u"）"_s;
    }
    return QString();
}

bool endReservationOnLending(Database &database, QDate today, const QString &cardNumber,
                             const QString &bookNumber)
{
    if (!database.tableExists(kReservationsTable))
        return true;
    const std::optional<TitleKey> key = titleKeyOf(database, bookNumber);
    if (!key)
        return true;
    ReservationsTable table(database);
    const std::optional<QList<ReservationRecord>> all = table.all();
    if (!all)
        return false;
    // A reader who borrows any copy of a reserved title ends that reservation. If a different copy
    // had been held for them, that copy goes to the next waiting reader. Only the first matching
    // row is handled before returning.
    for (const ReservationRecord &record : *all) {
        if (record.cardNumber != cardNumber || !isOf(record, *key))
            continue;
        if (!table.remove(record))
            return false;
        if (!record.heldBook.isEmpty() && record.heldBook != bookNumber)
            return holdForNext(database, today, *key, record.heldBook);
    }
    return true;
}

std::optional<bool> reservedByOther(Database &database, const QString &bookNumber,
                                    const QString &cardNumber)
{
    // No table or an unknown book means no reservation, which is false and not a failure. Waiting
    // and holding rows of other cards count the same.
    if (!database.tableExists(kReservationsTable))
        return false;
    const std::optional<TitleKey> key = titleKeyOf(database, bookNumber);
    if (!key)
        return false;
    const std::optional<QList<ReservationRecord>> all = ReservationsTable(database).all();
    if (!all)
        return std::nullopt;
    return std::any_of(all->begin(), all->end(), [&](const ReservationRecord &record) {
        return isOf(record, *key) && record.cardNumber != cardNumber;
    });
}

std::optional<QHash<QString, QString>> heldCopies(Database &database, QDate today)
{
    std::optional<QList<ReservationRecord>> all = ReservationsTable(database).all();
    if (!all)
        return std::nullopt;
    // The holds are settled only in memory here and nothing is written. The hash maps each held
    // book number to the card it is kept for.
    if (today.isValid() && !all->isEmpty())
        all = settledReservations(*all, today, readLendingRules(database).holdDays);
    QHash<QString, QString> held;
    for (const ReservationRecord &record : *all)
        if (holdsOn(record, today))
            held.insert(record.heldBook, record.cardNumber);
    return held;
}

QString ReservationLine::stateText() const
{
    if (heldBook.isEmpty())
        return u"等待"_s;
    return u"保留至 "_s + heldUntil.toString(u"yyyy-MM-dd"_s);
}

QString reservationsSummary(const QList<ReservationLine> &lines)
{
    if (lines.isEmpty())
        return u"没有预约"_s;
    const auto held = std::count_if(lines.begin(), lines.end(), [](const ReservationLine &line) {
        return !line.heldBook.isEmpty();
    });
    // The waiting count is every line minus those that hold a copy.
    return u"预约 %1 条：等待 %2 条，保留待取 %3 本"_s.arg(lines.size())
        .arg(lines.size() - held)
        .arg(held);
}

QString cancelQuestion(const ReservationLine &line)
{
    QString question = u"取消 %1 %2（%3）对《%4》的预约？"_s.arg(line.className, line.name,
                                                                 line.cardNumber, line.title);
    if (!line.heldBook.isEmpty())
        question += u"\n为其保留的图书 %1 将留给下一位预约的读者，无人预约则放回书架。"_s.arg(
            line.heldBook);
    return question;
}

// Both roll back the transaction that reserve or cancelTitle opened. Refusals made before it is
// opened return directly instead.
ReservationOutcome Reservations::failed(const QString &message)
{
    m_database.rollbackTransaction();
    return {ReservationResult::Failed, message};
}

ReservationOutcome Reservations::refused(const QString &message)
{
    m_database.rollbackTransaction();
    return {ReservationResult::Refused, message};
}

ReservationOutcome Reservations::reserve(const QString &cardNumber, const QString &bookNumber)
{
    // The marker card number is refused before any key check or database access.
    if (cardNumber == kNoLoansMarker)
        return {ReservationResult::Refused, kZeroCardNumberText};
    if (const QString refusal = keyRefusal(cardNumber, u"借书证号"_s); !refusal.isEmpty())
        return {ReservationResult::Refused, refusal};
    if (const QString refusal = keyRefusal(bookNumber, u"图书编号"_s); !refusal.isEmpty())
        return {ReservationResult::Refused, refusal};
    const QDate today = m_clock.now().date();
    if (!m_database.beginWriteTransaction())
        return failed(m_database.wasBusy() ? kLibraryBusyText : u"预约未能保存！"_s);
    std::optional<ReaderRecord> reader;
    if (!ReadersTable(m_database).lookup(cardNumber, reader))
        return failed(u"读取读者数据失败！"_s);
    if (!reader)
        return refused(u"无该借书证号"_s);
    const std::optional<TitleKey> key = titleKeyOf(m_database, bookNumber);
    if (!key)
        return refused(u"无该图书编号！"_s);
    // Holds are settled first, so that the held copies and the queue place read below already
    // reflect any copies passed on.
    if (!settleExpiredHolds(m_database, today))
        return failed(u"读取预约记录失败！"_s);
    const std::optional<QList<ReservationRecord>> all = ReservationsTable(m_database).all();
    const std::optional<QStringList> copies =
        BooksTable(m_database).copiesOf(key->title, key->author);
    const std::optional<QHash<QString, QString>> out = LentTable(m_database).booksOut();
    const std::optional<QHash<QString, QString>> statuses = BookStatusTable(m_database).all();
    if (!all || !copies || !out || !statuses)
        return failed(u"读取图书数据失败！"_s);
    // A reader may have only one reservation per title.
    for (const ReservationRecord &record : *all)
        if (record.cardNumber == cardNumber && isOf(record, *key))
            return refused(u"该读者已预约此书！"_s);
    QHash<QString, QString> held;
    for (const ReservationRecord &record : *all)
        if (holdsOn(record, today))
            held.insert(record.heldBook, record.cardNumber);
    for (const QString &copy : *copies)
        if (out->value(copy) == cardNumber)
            return refused(u"该读者已借有此书（图书编号 "_s + copy + u"），不能预约！"_s);
    // A copy counts as on the shelf when it is not lent, not under a current hold, and not lost.
    // Any such copy refuses the reservation, because the reader can borrow it now.
    for (const QString &copy : *copies) {
        if (out->contains(copy) || held.contains(copy) || statuses->value(copy) == kLostStatus)
            continue;
        return refused(u"此书有在架的图书（图书编号 "_s + copy + u"），请直接借阅！"_s);
    }
    if (!ReservationsTable(m_database)
             .insert({cardNumber, key->title, key->author, dateText(today), {}, {}}))
        return failed(u"预约未能保存！"_s);
    if (!m_database.commitTransaction())
        return failed(u"预约未能保存！"_s);
    // The place counts the title's rows read before this insert, holding rows included; with two
    // rows already there, the message says "第 3 位".
    int place = 0;
    for (const ReservationRecord &record : *all)
        if (isOf(record, *key))
            ++place;
    return {ReservationResult::Done,
            u"已预约《"_s + key->title + u"》，排在第 "_s + QString::number(place + 1) + u" 位"_s};
}

ReservationOutcome Reservations::cancel(const QString &cardNumber, const QString &bookNumber)
{
    // Cancelling by book number cancels the reservation of that copy's title, whichever copy is
    // scanned.
    const std::optional<TitleKey> key = titleKeyOf(m_database, bookNumber);
    if (!key)
        return {ReservationResult::Refused, u"无该图书编号！"_s};
    return cancelTitle(cardNumber, *key);
}

ReservationOutcome Reservations::cancel(const ReservationLine &line)
{
    return cancelTitle(line.cardNumber, {line.title, line.author});
}

ReservationOutcome Reservations::cancelTitle(const QString &cardNumber, const TitleKey &title)
{
    const QDate today = m_clock.now().date();
    if (!m_database.beginWriteTransaction())
        return failed(m_database.wasBusy() ? kLibraryBusyText : u"取消预约未能保存！"_s);
    // A hold that ran out ended its reservation: removing the row without
    // passing the copy on would keep it from the next reader.
    if (!settleExpiredHolds(m_database, today))
        return failed(u"读取预约记录失败！"_s);
    ReservationsTable table(m_database);
    const std::optional<QList<ReservationRecord>> all = table.all();
    if (!all)
        return failed(u"读取预约记录失败！"_s);
    for (const ReservationRecord &record : *all) {
        if (record.cardNumber != cardNumber || !isOf(record, title))
            continue;
        // If the removed row held a current hold, its copy goes to the next waiting reader in the
        // same transaction. Only the first matching row is acted on.
        if (!table.remove(record)
            || (holdsOn(record, today) && !holdForNext(m_database, today, title, record.heldBook)))
            return failed(u"取消预约未能保存！"_s);
        if (!m_database.commitTransaction())
            return failed(u"取消预约未能保存！"_s);
        return {ReservationResult::Done, u"已取消预约《"_s + title.title + u"》"_s};
    }
    return refused(u"该读者没有预约此书"_s);
}

std::optional<QList<ReservationLine>> Reservations::list()
{
    const QDate today = m_clock.now().date();
    if (!m_database.tableExists(kReservationsTable))
        return QList<ReservationLine>();
    // Holds that ran out are passed on before they are shown; a library the
    // desk may only read shows them as they will be.
    const std::optional<QList<ReservationRecord>> before = ReservationsTable(m_database).all();
    const bool anyExpired =
        before && std::any_of(before->begin(), before->end(), [&](const ReservationRecord &record) {
            return !record.heldBook.isEmpty() && !holdsOn(record, today);
        });
    // When the write transaction cannot be opened, for example on a read-only or busy library,
    // nothing is written. When settling or committing fails, the writes are rolled back.
    if (anyExpired && m_database.beginWriteTransaction()) {
        if (!settleExpiredHolds(m_database, today) || !m_database.commitTransaction())
            m_database.rollbackTransaction();
    }
    std::optional<QList<ReservationRecord>> all = ReservationsTable(m_database).all();
    if (!all)
        return std::nullopt;
    // Settling again in memory shows the passed-on state even when the write above was skipped or
    // rolled back; after a successful write it changes nothing.
    all = settledReservations(*all, today, readLendingRules(m_database).holdDays);
    QList<ReservationLine> lines;
    for (const ReservationRecord &record : *all) {
        ReservationLine line{record.cardNumber,
                             {},
                             {},
                             record.title,
                             record.author,
                             storedDay(record.reservedOn),
                             {},
                             {}};
        // Only a current hold is shown; any other row stays "等待" in stateText.
        if (holdsOn(record, today)) {
            line.heldBook = record.heldBook;
            line.heldUntil = storedDay(record.heldUntil);
        }
        std::optional<ReaderRecord> reader;
        // The lookup result is ignored, so a card with no reader row shows an empty class and
        // name.
        ReadersTable(m_database).lookup(record.cardNumber, reader);
        if (reader) {
            line.className = reader->className;
            line.name = reader->name;
        }
        lines << line;
    }
    return lines;
}

} // namespace songtao
