/*
 * Plans and applies the yearly promotion of reader classes, and finds or deletes the graduates.
 * suggestNextClass matches a class name against the year series to name the class a year later.
 * planSchoolYear groups the reader table by class into ClassMove lines with head counts and loan
 * counts. applySchoolYear checks an edited plan, makes a backup, then builds the plan again inside
 * a write transaction and writes only if the source classes still hold the counted readers,
 * recording each rename with the day. findGraduates reads without locking what deleteGraduates
 * does under a write transaction: readers of class 毕业 who hold no book are removed, and those
 * holding books are kept.
 */
#include "readers/schoolyear.h"

#include "circulation/circulation.h"

#include "circulation/loanstrings.h"
#include "common/cleankey.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/numbertext.h"
#include "maintenance/backups.h"
#include "session/session.h"
#include "store/classrenamestable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// One naming pattern: the prefix, then a single numeral character, then `after` and any suffix.
// The numeral's index in `numerals` is the year.
struct YearSeries
{
    QString prefix; // before the year's numeral
    QString after; // after it
    QString numerals; // the years in order; the last one graduates
};

// Series are tried in order and the first match wins. 初中一年级 fails the 初 series because 中 is no
// numeral there, and it reaches the last series.
const std::array<YearSeries, 5> kSeries = {{
    {{}, u"年级"_s, u"一二三四五六"_s},
    {{}, u"年级"_s, u"七八九"_s},
    {u"初"_s, {}, u"一二三"_s},
    {u"高"_s, {}, u"一二三"_s},
    {u"初中"_s, u"年级"_s, u"一二三"_s},
}};

// Whether every class the moves take from still has the readers the plan
// counted, as `now` finds them.
bool samePlanClasses(const QList<ClassMove> &moves, const QList<ClassMove> &now)
{
    // A class absent from `now` looks up -1, which no count equals, so a vanished source class
    // makes the check fail.
    QHash<QString, qint64> counts;
    for (const ClassMove &move : now)
        counts.insert(move.from, move.readers);
    return std::all_of(moves.cbegin(), moves.cend(), [&counts](const ClassMove &move) {
        return counts.value(move.from, -1) == move.readers;
    });
}

// Whether the reader holds a book, by the record or by the lent-out table.
bool holdsBooks(const ReaderRecord &reader, const QSet<QString> &cardsWithBooks)
{
    // Either source is enough, so a reader the record shows as free but the lent-out table lists
    // is still counted as holding a book.
    return reader.bookNumbers != kNoLoansMarker || cardsWithBooks.contains(reader.cardNumber);
}

} // namespace

// Matching uses the trimmed name. A match builds the result from it, so blanks are dropped, while
// no match returns the name untouched. 毕业 maps to itself as recognised, so applySchoolYear skips
// it as unchanged.
ClassSuggestion suggestNextClass(const QString &className)
{
    const QString name = className.trimmed();
    if (name == kGraduatedClass)
        return {kGraduatedClass, true};
    for (const YearSeries &series : kSeries) {
        if (!name.startsWith(series.prefix))
            continue;
        const qsizetype at = series.prefix.size();
        // A name that is only the prefix, such as 高 alone, or an empty name for the series without
        // a prefix, has no numeral to read.
        if (at >= name.size())
            continue;
        const qsizetype year = series.numerals.indexOf(name.at(at));
        if (year < 0 || !name.mid(at + 1).startsWith(series.after))
            continue;
        // The top year graduates and loses its suffix: 六年级2班 becomes 毕业.
        if (year == series.numerals.size() - 1)
            return {kGraduatedClass, true};
        QString next = name;
        // Only the numeral changes, so prefix and suffix stay: 初二(3)班 becomes 初三(3)班.
        next[at] = series.numerals.at(year + 1);
        return {next, true};
    }
    return {className, false};
}

// Classes are grouped by their exact stored text, so " 一年级" and "一年级" give two lines. booksOut
// counts the loan items of each record, not the lent-out table.
std::optional<QList<ClassMove>> planSchoolYear(Database &database)
{
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    if (!readers)
        return std::nullopt;
    QList<ClassMove> plan;
    QHash<QString, qsizetype> index;
    for (const ReaderRecord &reader : *readers) {
        auto found = index.constFind(reader.className);
        if (found == index.cend()) {
            const ClassSuggestion suggestion = suggestNextClass(reader.className);
            found = index.insert(reader.className, plan.size());
            plan.append({reader.className, suggestion.next, suggestion.recognised, 0, 0});
        }
        // `found` indexes into `plan`, so rows are counted in the order their class first appears.
        ClassMove &move = plan[*found];
        ++move.readers;
        if (reader.bookNumbers != kNoLoansMarker)
            move.booksOut += loanItems(reader.bookNumbers).size();
    }
    return plan;
}

SchoolYearOutcome applySchoolYear(Session &session, const Clock &clock,
                                  const QList<ClassMove> &plan)
{
    QList<ClassMove> moves;
    // A line whose new class equals its old one exactly is left out. One bad line refuses the
    // whole plan before anything is written.
    for (const ClassMove &move : plan) {
        if (move.to == move.from)
            continue;
        if (move.to.trimmed().isEmpty())
            return {
                SchoolYearResult::EmptyClass, false, {}, u"新班别不能为空：原班别 "_s + move.from};
        if (QString refusal = textRefusal(move.to.trimmed(), u"新班别"_s); !refusal.isEmpty())
            return {
                SchoolYearResult::ForbiddenClass, false, {}, refusal + u"：原班别 "_s + move.from};
        moves.append(move);
    }
    // Nothing to change returns before any backup is made.
    if (moves.isEmpty())
        return {SchoolYearResult::NothingToChange, false, {}, u"没有需要改动的班别"_s};
    // The backup comes before the transaction. Its path is returned with every later outcome,
    // failures included.
    const QString backup = makeBackup(session, clock);
    if (backup.isEmpty())
        return {SchoolYearResult::BackupFailed, false, {}, kBackupFailedText + u"，班别未作改动"_s};

    Database &database = session.database();
    ReadersTable readers(database);
    // The plan was made from the classes as they were when it was shown; a
    // promotion run meanwhile by another program (or a second command)
    // would otherwise be applied on top of it, a year too far.
    if (!database.beginWriteTransaction())
        return {SchoolYearResult::WriteFailed, false, backup,
                database.wasBusy() ? kLibraryBusyText : u"更改班别失败，班别未作改动"_s};
    const std::optional<QList<ClassMove>> now = planSchoolYear(database);
    // The counts are compared for the moved classes only. Any difference, or a failed read, rolls
    // back with nothing written.
    if (!now || !samePlanClasses(moves, *now)) {
        database.rollbackTransaction();
        if (!now)
            return {SchoolYearResult::WriteFailed, false, backup,
                    u"读取读者数据失败，班别未作改动"_s};
        return {
            SchoolYearResult::Stale, false, backup,
            u"读者的班别在此期间已经改变（也许新学年已经升级过），班别未作改动。请重新查看新学年计划"_s};
    }
    // 借阅报表 keeps the classes of the day of each lending: the statistics
    // follow them through every rename to the pupils' classes of today.
    QList<QPair<QString, QString>> renames;
    // Old names stay as stored so that they match the rows, and new names are trimmed.
    for (const ClassMove &move : std::as_const(moves))
        renames.append({move.from, move.to.trimmed()});
    // The class rename and the dated record of renames must both succeed in the same transaction,
    // or neither is kept.
    const bool written = readers.renameClasses(renames)
        && ClassRenamesTable(database).insertBatch(renames, dateText(clock.now().date()));
    if (!written || !database.commitTransaction()) {
        database.rollbackTransaction();
        return {SchoolYearResult::WriteFailed, false, backup, u"更改班别失败，班别未作改动"_s};
    }
    // These counts were just confirmed against the database, so they match the rows renamed.
    qint64 renamed = 0;
    for (const ClassMove &move : std::as_const(moves))
        renamed += move.readers;
    return {SchoolYearResult::Applied, true, backup,
            u"新学年：已更改 "_s + integerText(moves.size()) + u" 个班别（"_s + integerText(renamed)
                + u" 名读者）。更改前的数据库已备份为："_s + QDir::toNativeSeparators(backup)};
}

// Counts rows, not cards. deleteGraduates also spares a free graduate whose card a kept graduate
// shares, so it can delete fewer than this preview counts.
std::optional<GraduatesOutcome> findGraduates(Database &database)
{
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
    if (!readers || !out)
        return std::nullopt;
    QSet<QString> cardsWithBooks;
    // Iterating the hash yields its values, here the card numbers holding books.
    for (const QString &card : *out)
        cardsWithBooks.insert(card);
    GraduatesOutcome found;
    for (const ReaderRecord &reader : *readers) {
        if (reader.className.trimmed() != kGraduatedClass)
            continue;
        if (holdsBooks(reader, cardsWithBooks))
            found.kept.append(reader);
        else
            ++found.deleted;
    }
    return found;
}

GraduatesOutcome deleteGraduates(Database &database)
{
    // Read under the write lock, and each deletion carries its condition: a
    // graduate who borrowed a moment ago is kept with the book.
    if (!database.beginWriteTransaction())
        return {false,
                0,
                {},
                database.wasBusy() ? kLibraryBusyText : u"删除毕业读者失败，未删除任何读者"_s};
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
    if (!readers || !out) {
        database.rollbackTransaction();
        return {false, 0, {}, u"读取读者数据失败"_s};
    }
    QSet<QString> cardsWithBooks;
    for (const QString &card : *out)
        cardsWithBooks.insert(card);

    GraduatesOutcome outcome;
    QSet<QString> keptCards;
    QStringList leaving;
    for (const ReaderRecord &reader : *readers) {
        if (reader.className.trimmed() != kGraduatedClass)
            continue;
        if (holdsBooks(reader, cardsWithBooks)) {
            outcome.kept.append(reader);
            keptCards.insert(reader.cardNumber);
        } else {
            leaving << reader.cardNumber;
        }
    }
    // Deleting by card would also take another row of the same card (the
    // table does not keep card numbers unique) that holds books.
    leaving.removeIf([&keptCards](const QString &card) { return keptCards.contains(card); });
    // A negative result signals a failed write.
    const qint64 deleted = ReadersTable(database).removeAllHoldingNoBook(leaving);
    const bool written = deleted >= 0;
    // Clamped so that a failure never reports a negative count.
    outcome.deleted = std::max<qint64>(deleted, 0);
    if (!written || !database.commitTransaction()) {
        database.rollbackTransaction();
        // On failure, the graduates kept are still listed, but none is reported deleted.
        return {false, 0, outcome.kept, u"删除毕业读者失败，未删除任何读者"_s};
    }
    outcome.done = true;
    outcome.message = u"已删除 "_s + integerText(outcome.deleted) + u" 名毕业读者。"_s;
    if (!outcome.kept.isEmpty()) {
        outcome.message += u"\n以下 "_s + integerText(outcome.kept.size())
            + u" 名毕业读者仍有图书未还，予以保留："_s;
        for (const ReaderRecord &reader : std::as_const(outcome.kept))
            outcome.message += u"\n"_s + reader.name + u"（借书证号 "_s + reader.cardNumber
                + u"，未还 "_s + integerText(loanItems(reader.bookNumbers).size()) + u" 本）"_s;
    }
    return outcome;
}

} // namespace songtao
