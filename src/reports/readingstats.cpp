#include "reports/readingstats.h"

#include "common/classorder.h"
#include "common/datetimetext.h"
#include "common/gbk.h"
#include "store/bookstable.h"
#include "store/classrenamestable.h"
#include "store/database.h"
#include "store/lendingreaderstable.h"
#include "store/readerrecord.h"
#include "store/readerstable.h"
#include "store/renewalstable.h"
#include "store/reporttable.h"
#include "store/schema.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

QString classOrUnknown(const QString &className)
{
    return className.trimmed().isEmpty() ? kUnknownClass : className;
}

// Classes in school-year order, the unknown ones last.
bool classBeforeUnknown(const QString &a, const QString &b)
{
    if ((a == kUnknownClass) != (b == kUnknownClass))
        return b == kUnknownClass;
    return classBefore(a, b);
}

// Counts keyed by stored bytes, looked up without a copy of the key: the
// rows of a range are counted by the hundred thousand.
struct BytesHash
{
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};
template<typename Count>
using ByteCounts = std::unordered_map<std::string, Count, BytesHash, std::equal_to<>>;

template<typename Count> Count &counted(ByteCounts<Count> &counts, std::string_view key)
{
    auto found = counts.find(key);
    if (found == counts.end())
        found = counts.emplace(std::string(key), Count{}).first;
    return found->second;
}

template<typename Count> Count &counted(ByteCounts<Count> &counts, QByteArrayView key)
{
    return counted(counts, std::string_view(key.data(), size_t(key.size())));
}

} // namespace

DateRange currentTerm(QDate today)
{
    if (today.month() >= 9)
        return {QDate(today.year(), 9, 1), today};
    if (today.month() >= 3)
        return {QDate(today.year(), 3, 1), today};
    return {QDate(today.year() - 1, 9, 1), today};
}

namespace {

// A lending as the report and 借阅读者 both name it: book, date text and
// borrower text, each as stored.
void lendingKey(std::string &key, QByteArrayView book, QByteArrayView lentOn,
                QByteArrayView borrower)
{
    key.assign(book.data(), size_t(book.size()))
        .append(1, '\0')
        .append(lentOn.data(), size_t(lentOn.size()))
        .append(1, '\0')
        .append(borrower.data(), size_t(borrower.size()));
}

// The cards recorded for the lendings of one key, in table order: the n-th
// report row of a key goes with its n-th card (a pupil may lend a book,
// bring it back and lend it again on one day).
struct RecordedCards
{
    std::vector<std::string> cards;
    size_t next = 0;
};

// The cards 借阅读者 records for the lendings of `range`; false when the
// table is there but cannot be read.
bool readRecordedCards(Database &database, DateRange range, ByteCounts<RecordedCards> &cards)
{
    LendingReadersTable table(database);
    if (!table.exists())
        return true;
    std::optional<TableRows> rows = table.between(range.from, range.to);
    if (!rows)
        return false;
    std::string key;
    while (rows->next()) {
        lendingKey(key, rows->viewBytes(0), rows->viewBytes(1), rows->viewBytes(2));
        const QByteArrayView card = rows->viewBytes(3);
        counted(cards, std::string_view(key)).cards.emplace_back(card.data(), size_t(card.size()));
    }
    return !database.wasBusy();
}

// A borrower's count key: the lending's era (four bytes), its recorded card
// (empty when none), a 0 byte and the borrower text.
void borrowerKey(std::string &key, int era, std::string_view card, QByteArrayView borrower)
{
    key.assign(reinterpret_cast<const char *>(&era), sizeof era)
        .append(card)
        .append(1, '\0')
        .append(borrower.data(), size_t(borrower.size()));
}

// The renewals made in `range`; nothing when the table cannot be read.
std::optional<QList<std::pair<RenewalRecord, QDate>>> renewalsIn(Database &database,
                                                                 DateRange range)
{
    const std::optional<QList<RenewalRecord>> all = RenewalsTable(database).all();
    if (!all)
        return std::nullopt;
    QList<std::pair<RenewalRecord, QDate>> made;
    for (const RenewalRecord &renewal : *all) {
        const QDateTime moment = parseDateTimeText(renewal.renewedOn);
        if (moment == invalidDateTime())
            continue;
        const QDate day = moment.date();
        if (day >= range.from && day <= range.to)
            made.append({renewal, day});
    }
    return made;
}

} // namespace

std::optional<ReadingStats> readingStats(Database &database, DateRange range)
{
    ReadingStats stats;
    stats.range = range;
    const std::optional<QList<ReaderRecord>> register_ = ReadersTable(database).all();
    const std::optional<QList<ClassRename>> renames = ClassRenamesTable(database).all();
    const std::optional<QList<std::pair<RenewalRecord, QDate>>> renewals =
        renewalsIn(database, range);
    ByteCounts<RecordedCards> recordedCards;
    if (!register_ || !renames || !renewals || !readRecordedCards(database, range, recordedCards))
        return std::nullopt;
    std::optional<TableRows> rows = ReportTable(database).lendingsBetween(range.from, range.to);
    if (!rows)
        return std::nullopt;
    const LendingAttribution attribution(*register_, *renames);

    // SQL picks the range; the lendings are counted here, keyed by their
    // stored bytes and read as text once per key. SQLite would count by
    // sorting the range once per grouping (four sorts of up to 200,000
    // rows, half a second); hashing it once is a tenth of that.
    // A book and its title make one key: a book keeps its title but for a
    // rename, so there are about as many keys as books.
    struct PairCount
    {
        int lendings = 0;
        int lastRow = 0; // tells the latest title of a renamed book
    };
    ByteCounts<PairCount> perBookTitle; // book bytes, 0, title bytes
    // Borrowers by era, recorded card and text: each key tells one maker.
    ByteCounts<int> perBorrower;
    QList<int> perMonth(range.from.daysTo(range.to) / 28 + 2);
    QList<int> renewalsPerMonth(perMonth.size());
    const int firstMonth = range.from.year() * 12 + range.from.month() - 1;
    std::string key;
    std::string lending;
    for (int row = 0; rows->next(); ++row) {
        const QByteArrayView book = rows->viewBytes(0);
        const QByteArrayView title = rows->viewBytes(1);
        key.assign(book.data(), size_t(book.size()))
            .append(1, '\0')
            .append(title.data(), size_t(title.size()));
        PairCount &pair = counted(perBookTitle, std::string_view(key));
        ++pair.lendings;
        pair.lastRow = row;
        const int day = rows->day();
        std::string_view card;
        if (!recordedCards.empty()) {
            lendingKey(lending, book, rows->viewBytes(3), rows->viewBytes(2));
            if (const auto found = recordedCards.find(std::string_view(lending));
                found != recordedCards.end() && found->second.next < found->second.cards.size())
                card = found->second.cards[found->second.next++];
        }
        borrowerKey(key, attribution.eraOf(day), card, rows->viewBytes(2));
        ++counted(perBorrower, std::string_view(key));
        const qsizetype month = (day / 10000) * 12 + (day / 100 % 100) - 1 - firstMonth;
        if (month >= 0 && month < perMonth.size())
            ++perMonth[month];
    }
    if (database.wasBusy())
        return std::nullopt;
    struct BookCount
    {
        QString title; // the latest lending's
        int lendings = 0;
        int lastRow = -1;
        int renewals = 0;
    };
    QHash<QString, BookCount> perBook;
    QHash<QString, TitleLendings> perTitle;
    for (const auto &[pairKey, pair] : perBookTitle) {
        const QByteArrayView bytes(pairKey.data(), qsizetype(pairKey.size()));
        const qsizetype split = bytes.indexOf('\0');
        const QString title = fromGbk(bytes.sliced(split + 1));
        BookCount &book = perBook[fromGbk(bytes.first(split))];
        book.lendings += pair.lendings;
        if (pair.lastRow > book.lastRow) {
            book.title = title;
            book.lastRow = pair.lastRow;
        }
        perTitle[title].lendings += pair.lendings;
    }
    for (const auto &[renewal, day] : *renewals) {
        BookCount &book = perBook[renewal.bookNumber];
        // A loan lent before the range and renewed in it: the book's title
        // comes from the catalogue, as no lending of the range names it.
        if (book.lastRow < 0 && book.title.isEmpty())
            book.title = BooksTable(database).titleOf(renewal.bookNumber);
        ++book.renewals;
        if (!book.title.isEmpty())
            ++perTitle[book.title].renewals;
        ++stats.renewals;
        const qsizetype month = day.year() * 12 + day.month() - 1 - firstMonth;
        if (month >= 0 && month < renewalsPerMonth.size())
            ++renewalsPerMonth[month];
    }
    for (auto it = perBook.cbegin(); it != perBook.cend(); ++it)
        stats.books.append({it.key(), it->title, it->lendings, it->renewals});
    for (auto it = perTitle.cbegin(); it != perTitle.cend(); ++it)
        stats.titles.append({it.key(), it->lendings, it->renewals});

    QHash<QString, ClassLendings> classes;
    const auto classEntry = [&](const QString &className) -> ClassLendings & {
        auto found = classes.find(className);
        if (found == classes.end())
            found = classes.insert(className, {className, 0, 0, 0, 0});
        return *found;
    };
    QSet<qsizetype> borrowed; // places in the register
    QList<qsizetype> readerPlaces; // of stats.readers in the register, -1: none
    QHash<QString, qsizetype> readerIndex; // maker: place in stats.readers
    for (const auto &[countKey, lendings] : perBorrower) {
        int era = 0;
        std::memcpy(&era, countKey.data(), sizeof era);
        const size_t cardEnd = countKey.find('\0', sizeof era);
        const QString card =
            fromGbk(QByteArrayView(countKey.data() + sizeof era, qsizetype(cardEnd - sizeof era)));
        const QString text = fromGbk(QByteArrayView(countKey.data() + cardEnd + 1,
                                                    qsizetype(countKey.size() - cardEnd - 1)));
        const Borrower who = attribution.borrowerOf(text, era, card);
        stats.lendings += lendings;
        ClassLendings &entry = classEntry(who.className);
        entry.lendings += lendings;
        // A registered reader is one however the lendings name them; texts
        // of no registered reader can split alike (" 甲" and "甲" are both
        // 甲 of no known class): one row and one borrower.
        QString readerKey;
        if (who.reader >= 0) {
            readerKey = QString::number(who.reader);
            borrowed.insert(who.reader);
        } else {
            readerKey = who.className + QChar(0) + who.name;
        }
        if (const auto found = readerIndex.constFind(readerKey); found != readerIndex.constEnd()) {
            stats.readers[*found].lendings += lendings;
        } else {
            readerIndex.insert(readerKey, stats.readers.size());
            stats.readers.append({who.className, who.name, lendings});
            readerPlaces.append(who.reader);
            ++entry.borrowers;
        }
    }

    // Texts in text order, as everywhere else in the program.
    std::sort(
        stats.books.begin(), stats.books.end(), [](const BookLendings &a, const BookLendings &b) {
            return a.lendings != b.lendings ? a.lendings > b.lendings : a.bookNumber < b.bookNumber;
        });
    std::sort(stats.titles.begin(), stats.titles.end(),
              [](const TitleLendings &a, const TitleLendings &b) {
                  return a.lendings != b.lendings ? a.lendings > b.lendings : a.title < b.title;
              });

    for (qsizetype i = 0; i < register_->size(); ++i) {
        const ReaderRecord &reader = register_->at(i);
        ++classEntry(classOrUnknown(reader.className)).readers;
        if (!borrowed.contains(i))
            stats.idle.append({classOrUnknown(reader.className), reader.name, reader.cardNumber});
    }
    if (!renewals->isEmpty()) {
        QHash<QString, QString> classOfCard;
        for (const ReaderRecord &reader : *register_)
            classOfCard.insert(reader.cardNumber, classOrUnknown(reader.className));
        for (const auto &[renewal, day] : *renewals)
            ++classEntry(classOfCard.value(renewal.cardNumber, kUnknownClass)).renewals;
    }
    stats.classes = classes.values();
    std::sort(stats.classes.begin(), stats.classes.end(),
              [](const ClassLendings &a, const ClassLendings &b) {
                  return classBeforeUnknown(a.className, b.className);
              });
    std::stable_sort(stats.idle.begin(), stats.idle.end(),
                     [](const IdleReader &a, const IdleReader &b) {
                         if (a.className != b.className)
                             return classBeforeUnknown(a.className, b.className);
                         if (a.name != b.name)
                             return a.name < b.name;
                         return a.cardNumber < b.cardNumber;
                     });

    // Readers by their class's place among the classes rather than by its
    // text: tens of thousands of readers, a few dozen classes.
    QHash<QString, int> classRank;
    for (int i = 0; i < stats.classes.size(); ++i)
        classRank.insert(stats.classes[i].className, i);
    QList<std::pair<int, qsizetype>> order; // class rank, place in stats.readers
    order.reserve(stats.readers.size());
    for (qsizetype i = 0; i < stats.readers.size(); ++i)
        order.append({classRank.value(stats.readers[i].className), i});
    std::sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
        const ReaderLendings &x = stats.readers[a.second];
        const ReaderLendings &y = stats.readers[b.second];
        if (x.lendings != y.lendings)
            return x.lendings > y.lendings;
        if (a.first != b.first)
            return a.first < b.first;
        if (const int byName = x.name.compare(y.name))
            return byName < 0;
        // Two readers of one class and name: in register order, those no
        // longer registered after them.
        const auto place = [&](qsizetype index) {
            return quint64(readerPlaces[index]); // -1 last
        };
        if (place(a.second) != place(b.second))
            return place(a.second) < place(b.second);
        return a.second < b.second;
    });
    QList<ReaderLendings> readers;
    readers.reserve(order.size());
    for (const auto &[rank, index] : order)
        readers.append(std::move(stats.readers[index]));
    stats.readers = std::move(readers);

    for (QDate month(range.from.year(), range.from.month(), 1); month <= range.to;
         month = month.addMonths(1)) {
        const qsizetype index = month.year() * 12 + month.month() - 1 - firstMonth;
        stats.months.append({month, perMonth.value(index), renewalsPerMonth.value(index)});
    }
    return stats;
}

QList<ReaderLendings> topReaders(const QList<ReaderLendings> &readers, const QString &className,
                                 int count)
{
    QList<ReaderLendings> top;
    for (const ReaderLendings &reader : readers) {
        if (top.size() >= count)
            break;
        if (className.isEmpty() || reader.className == className)
            top.append(reader);
    }
    return top;
}

} // namespace songtao
