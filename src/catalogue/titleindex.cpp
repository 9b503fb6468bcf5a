/*
 * Holds the catalogue in memory for title search: the book table's five listed columns are copied
 * as raw bytes into one shared buffer, titles also go into a FoldedTitles, and the loans, lost
 * marks and holds go into a map keyed by each book number's stored bytes. Search methods turn the
 * text into a GBK like-pattern and match it against the folded titles, so positions come back in
 * table order. Decoded books, the simplified and initials forms, and the title groups are all made
 * on first use. Because they live in the shared Books, an index that keeps the same book table
 * reuses them. TitleIndexKeeper decides when to read again and whether the books can be kept.
 */
#include "catalogue/titleindex.h"

#include "catalogue/chinesefold.h"
#include "catalogue/foldedtitles.h"
#include "circulation/duedates.h"
#include "circulation/loandisplay.h"
#include "circulation/reservations.h"
#include "common/gbk.h"
#include "store/bookstable.h"
#include "store/bookstatustable.h"
#include "store/database.h"
#include "store/gbklike.h"
#include "store/lenttable.h"
#include "store/readerrecord.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// BooksTable::listed()'s columns: title, author, number, shelf, publisher.
constexpr qsizetype kListedFields = 5;
// The book number is the third listed column; whereabouts() looks a book up by this field's stored
// bytes.
constexpr int kNumberField = 2;

} // namespace

QString BookWhereabouts::stateText() const
{
    switch (state) {
    case BookState::OnShelf:
        return u"在架"_s;
    case BookState::Lent:
        // A holder whose name was not found shows as the card number alone.
        if (readerName.isEmpty())
            return u"借出 "_s + cardNumber;
        return u"借出 "_s + cardNumber + u' ' + readerName;
    case BookState::Lost:
        return u"丢失"_s;
    case BookState::Held:
        return u"预约保留"_s;
    }
    // Reached only for a value outside the enum.
    return {};
}

struct TitleIndex::ChineseForms
{
    // Appended with each title's null flag, so a NULL title stays unmatched here as well.
    FoldedTitles simplified; // each title simplified
    // One entry per position, in table order.
    std::vector<QList<InitialsChar>> initials;
};

struct TitleIndex::Books
{
    // The listed columns' stored bytes, all books end to end, five fields a
    // book: decoding 400,000 texts up front cost more than every other part
    // of reading the index together.
    QByteArray listed;
    // The leading 0 means the field at slot k spans listedStarts[k] to listedStarts[k + 1], with
    // five slots per book.
    std::vector<qsizetype> listedStarts{0};
    std::vector<IndexedBook> decoded; // sized on the first book() call
    std::vector<bool> isDecoded;
    FoldedTitles titles;
    // The once flags live with the books, so each form is made once per book-table read, even
    // across indexes that share these Books.
    std::once_flag formsMade;
    std::unique_ptr<ChineseForms> forms;
    std::once_flag groupsMade;
    std::vector<int> titleGroups;
};

TitleIndex::TitleIndex() : m_books(std::make_shared<Books>())
{ }
TitleIndex::~TitleIndex() = default;

void TitleIndex::prepareTitleSearch() const
{
    m_books->titles.prepare();
}

int TitleIndex::size() const
{
    return m_books->titles.size();
}

const TitleIndex::ChineseForms &TitleIndex::chineseForms() const
{
    // Made on demand: most searches never use the options, and an index is
    // read again after every write.
    std::call_once(m_books->formsMade, [this] {
        auto forms = std::make_unique<ChineseForms>();
        const int count = size();
        forms->initials.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            // Every title is decoded from GBK here, simplified, and encoded again, so the forms
            // cost one pass over the whole catalogue.
            const QString title = fromGbk(listedBytes(i, 0));
            forms->simplified.append(toGbk(foldTraditional(title)), m_books->titles.isNull(i));
            forms->initials.push_back(titleInitials(title));
        }
        m_books->forms = std::move(forms);
    });
    return *m_books->forms;
}

std::vector<int> TitleIndex::matchTitle(const QString &text, TitleOptions options) const
{
    // With both options off, the forms are never made.
    if (!options.acrossScripts && !options.initials)
        return matchTitle(text);
    const ChineseForms &forms = chineseForms();
    const int count = size();
    // One flag per position lets matches from both options merge without duplicates; collecting
    // them in position order keeps table order.
    std::vector<char> found(std::size_t(count), 0);
    if (options.acrossScripts) {
        // The text is simplified and wrapped in '%', then matched against titles that were
        // simplified the same way.
        const QString pattern = u'%' + foldTraditional(text) + u'%';
        for (int position : forms.simplified.match(GbkLikePattern(toGbk(pattern))))
            found[std::size_t(position)] = 1;
    } else {
        for (int position : matchTitle(text))
            found[std::size_t(position)] = 1;
    }
    if (options.initials) {
        for (int i = 0; i < count; ++i) {
            // Initials are tried only for titles the text did not already find, and never for a
            // NULL title.
            if (!found[std::size_t(i)] && !m_books->titles.isNull(i))
                found[std::size_t(i)] = matchesInitials(forms.initials[std::size_t(i)], text);
        }
    }
    std::vector<int> hits;
    for (int i = 0; i < count; ++i) {
        if (found[std::size_t(i)])
            hits.push_back(i);
    }
    return hits;
}

std::shared_ptr<const TitleIndex> TitleIndexKeeper::current(QDate today)
{
    // A table dropped or made again changes no rows, only the schema.
    const qint64 stamp = m_database.changeStamp();
    const qint64 bookStamp = m_database.tableStamp(kBookTable);
    const qint64 schema = m_database.schemaVersion();
    // A new day alone forces a read, because a hold may have run out overnight.
    if (stamp != m_stamp || bookStamp != m_bookStamp || schema != m_schema || today != m_day
        || !m_index) {
        // If only other tables changed, for example a lending, the book stamp and schema stay the
        // same and only the loans are read again.
        const bool sameBooks = m_index && bookStamp == m_bookStamp && schema == m_schema;
        m_index = TitleIndex::read(m_database, sameBooks ? m_index.get() : nullptr, today);
        m_stamp = stamp;
        m_bookStamp = bookStamp;
        m_schema = schema;
        m_day = today;
    }
    return m_index;
}

std::shared_ptr<const TitleIndex> TitleIndex::read(Database &database, const TitleIndex *sameBooks,
                                                   QDate today)
{
    QElapsedTimer timer;
    timer.start();
    auto index = std::make_shared<TitleIndex>();
    if (sameBooks) {
        // The Books are shared, not copied, so decoded books, forms and groups made for the older
        // index serve this one too.
        index->m_books = sameBooks->m_books;
        index->readLoans(database, today);
        index->m_buildMs = double(timer.nsecsElapsed()) / 1e6;
        return index;
    }
    BooksTable books(database);
    std::optional<TableRows> rows = books.listed();
    // If the listed columns cannot be read, there is no index at all.
    if (!rows)
        return nullptr;
    index->m_books = std::make_shared<Books>();
    Books &read = *index->m_books;
    constexpr qsizetype title = 0; // the listed columns' order
    while (rows->next()) {
        const QByteArrayView bytes = rows->viewBytes(title);
        // The title goes into both the folded titles and the listed buffer; the buffer also holds
        // the other four fields.
        read.titles.append(bytes, rows->isNull(title));
        for (qsizetype field = 0; field < kListedFields; ++field) {
            read.listed.append(rows->viewBytes(field));
            read.listedStarts.push_back(read.listed.size());
        }
    }
    index->readLoans(database, today);
    index->m_buildMs = double(timer.nsecsElapsed()) / 1e6;
    return index;
}

void TitleIndex::readLoans(Database &database, QDate today)
{
    // Only the books out or lost are listed here; the rest are on the shelf.
    m_out.clear();
    // If the loans cannot be read, m_out stays empty, so every book shows as on the shelf.
    const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
    if (!out)
        return;
    // A loan says more than a lost mark: a book out is listed as out.
    if (const std::optional<QHash<QString, QString>> statuses = BookStatusTable(database).all()) {
        // QHash::insert replaces an existing entry, so the insertion order sets the priority: a
        // hold overrides a lost mark, and a loan overrides both.
        for (auto it = statuses->begin(); it != statuses->end(); ++it)
            if (it.value() == kLostStatus)
                m_out.insert(toGbk(it.key()), {BookState::Lost, {}, {}, {}});
    }
    // A hold that ran out shows as passed on already: the rows change only
    // at the counter's next write.
    if (const std::optional<QHash<QString, QString>> held = heldCopies(database, today)) {
        for (auto it = held->begin(); it != held->end(); ++it)
            m_out.insert(toGbk(it.key()), {BookState::Held, it.value(), {}, {}});
    }
    for (auto it = out->begin(); it != out->end(); ++it)
        m_out.insert(toGbk(it.key()), {BookState::Lent, it.value(), {}, {}});
    if (m_out.isEmpty())
        return;
    // The lending date lives in the reader's loan strings; the due date is
    // the one every other list shows for the loan.
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    if (!readers)
        return;
    const DueDates dueDates = readDueDates(database);
    for (const ReaderRecord &reader : *readers) {
        // Readers whose book numbers read "0" are skipped.
        if (reader.bookNumbers == u"0"_s)
            continue;
        // The due date and name are filled in only when this reader is the holder the map names,
        // so a stale item in another reader's list adds nothing.
        for (const LoanRow &loan : loanRows(reader, QDate(), dueDates)) {
            auto found = m_out.find(toGbk(loan.bookNumber));
            if (found != m_out.end() && found->cardNumber == reader.cardNumber) {
                found->dueDate = loan.dueDate;
                found->readerName = reader.name;
            }
        }
    }
}

QByteArrayView TitleIndex::listedBytes(int position, int field) const
{
    // For example, book 2's number sits at slot 2 * 5 + 2 = 12, running from listedStarts[12] to
    // listedStarts[13].
    const std::size_t at = std::size_t(position) * kListedFields + std::size_t(field);
    return QByteArrayView(m_books->listed.constData() + m_books->listedStarts[at],
                          m_books->listedStarts[at + 1] - m_books->listedStarts[at]);
}

const IndexedBook &TitleIndex::book(int position) const
{
    // The first call sizes both vectors to the catalogue; each book is then decoded once and kept
    // in the shared Books.
    if (m_books->decoded.empty()) {
        m_books->decoded.resize(std::size_t(size()));
        m_books->isDecoded.resize(std::size_t(size()));
    }
    const auto at = std::size_t(position);
    if (!m_books->isDecoded[at]) {
        m_books->decoded[at] = {
            fromGbk(listedBytes(position, 0)), fromGbk(listedBytes(position, 1)),
            fromGbk(listedBytes(position, kNumberField)), fromGbk(listedBytes(position, 3)),
            fromGbk(listedBytes(position, 4))};
        m_books->isDecoded[at] = true;
    }
    return m_books->decoded[at];
}

BookWhereabouts TitleIndex::whereabouts(int position) const
{
    // When no book is out, this returns OnShelf without copying the key bytes; a book number
    // missing from the map also gets the default, OnShelf.
    if (m_out.isEmpty())
        return {};
    return m_out.value(listedBytes(position, kNumberField).toByteArray());
}

int TitleIndex::titleGroup(int position) const
{
    std::call_once(m_books->groupsMade, [this] {
        // By the text as shown, as the result lists compare titles: stored
        // bytes that are no GBK all read as U+FFFD.
        std::unordered_map<QString, int> numbers;
        const int count = size();
        numbers.reserve(std::size_t(count));
        m_books->titleGroups.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const QByteArrayView bytes = listedBytes(i, 0);
            // A title book() has already decoded is reused instead of being decoded again.
            const QString title = m_books->isDecoded.empty() || !m_books->isDecoded[std::size_t(i)]
                ? fromGbk(bytes)
                : m_books->decoded[std::size_t(i)].title;
            // Numbers go in order of first appearance: titles A, B, A get groups 0, 1, 0;
            // try_emplace leaves a title that was already seen with its first number.
            const auto [number, added] = numbers.try_emplace(title, int(numbers.size()));
            m_books->titleGroups.push_back(number->second);
        }
    });
    return m_books->titleGroups[std::size_t(position)];
}

std::vector<int> TitleIndex::matchTitle(const QString &text) const
{
    // '%' and '_' inside the text are left as they are, so they act as wildcards.
    return matchPattern(u'%' + text + u'%');
}

std::vector<int> TitleIndex::matchPattern(const QString &patternText) const
{
    // The whole pattern is encoded to GBK before being matched against the folded titles.
    return m_books->titles.match(GbkLikePattern(toGbk(patternText)));
}

} // namespace songtao
