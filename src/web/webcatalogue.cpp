/*
 * Turns the title index into the public catalogue's answers and their JSON. currentIndex rereads
 * the index only once the freshness window has lapsed, and prepares title search whenever a
 * different index comes back. matches keeps hit lists per text and options for as long as the same
 * index is passed in. search pages through those hits and counts each shown title's copies among
 * them, while book scans for a number and gathers its copies by title. Every answer is built in
 * bookAt, which takes only the state and due date from the whereabouts.
 */
#include "web/webcatalogue.h"

#include "session/schoolname.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// A value outside the four cases falls through to the empty string after the switch.
QString stateName(BookState state)
{
    switch (state) {
    case BookState::OnShelf:
        return u"在架"_s;
    case BookState::Lent:
        return u"借出"_s;
    case BookState::Lost:
        return u"丢失"_s;
    case BookState::Held:
        return u"预约保留"_s; // never whom for
    }
    return {};
}

// due is empty unless the book is lent with a readable date, so the key is always present,
// sometimes as an empty string.
QJsonObject bookObject(const WebBook &book)
{
    return QJsonObject{{u"number"_s, book.number},
                       {u"title"_s, book.title},
                       {u"author"_s, book.author},
                       {u"publisher"_s, book.publisher},
                       {u"shelf"_s, book.shelf},
                       {u"state"_s, book.state},
                       {u"due"_s, book.due},
                       {u"copies"_s, book.copies},
                       {u"onShelf"_s, book.copiesOnShelf}};
}

} // namespace

// The M and d parts take one or two digits, so "5月" and "12月" both parse. Any other layout gives
// an invalid date and so an empty string.
QString isoDueDate(const QString &listedDueDate)
{
    const QDate date = QDate::fromString(listedDueDate, u"yyyy年M月d日"_s);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// sameTitle holds positions in this same index, the book's own included. For three copies with one
// lent, copies is 3 and copiesOnShelf is 2.
WebBook WebCatalogue::bookAt(const TitleIndex &index, int position,
                             const std::vector<int> &sameTitle)
{
    const IndexedBook &indexed = index.book(position);
    // Only the state and the date leave the index's whereabouts: the
    // holder's card and name stay behind.
    const BookWhereabouts where = index.whereabouts(position);
    // The last field starts at 0 and is counted by the loop below.
    WebBook book{indexed.bookNumber,
                 indexed.title,
                 indexed.author,
                 indexed.publisher,
                 indexed.shelf,
                 stateName(where.state),
                 where.state == BookState::Lent ? isoDueDate(where.dueDate) : QString(),
                 int(sameTitle.size()),
                 0};
    for (const int copy : sameTitle)
        book.copiesOnShelf += index.whereabouts(copy).state == BookState::OnShelf ? 1 : 0;
    return book;
}

// Rereads when nothing is held, when freshness is 0 or less, or when the window has passed.
// Otherwise the held index is returned even if the library has changed since. The timer restarts
// after a failed read too, so a null result is kept for the window.
std::shared_ptr<const TitleIndex> WebCatalogue::currentIndex()
{
    if (!m_current || m_freshnessMs <= 0 || !m_currentRead.isValid()
        || m_currentRead.hasExpired(m_freshnessMs)) {
        std::shared_ptr<const TitleIndex> read = m_index.current(m_clock.now().date());
        // Made while the index is new rather than at the next question's
        // expense (once per book table: a lending keeps the lists).
        if (read && read != m_current)
            read->prepareTitleSearch();
        m_current = std::move(read);
        m_currentRead.start();
    }
    return m_current;
}

// A different index clears the cache, so no list outlives the index it came from. The key is the
// text, a newline, and '0' or '1' for each option: "水浒" with only acrossScripts on gives "水浒\n10".
// Use the reference before the next call, because a later insert may evict the list and a later
// oversized list replaces m_uncached.
const std::vector<int> &WebCatalogue::matches(const std::shared_ptr<const TitleIndex> &index,
                                              const QString &text, TitleOptions options)
{
    if (index != m_matchedIn) {
        m_matches.clear();
        m_matchedIn = index;
    }
    const QString key = text + u'\n' + QChar(u'0' + int(options.acrossScripts))
        + QChar(u'0' + int(options.initials));
    if (const std::vector<int> *kept = m_matches.object(key))
        return *kept;
    auto *hits = new std::vector<int>(index->matchTitle(text, options));
    // The +1 gives an empty list a nonzero cost. QCache::insert deletes at once any object costing
    // more than maxCost, so such a list is kept here instead.
    const qsizetype cost = qsizetype(hits->size()) + 1;
    if (cost <= m_matches.maxCost()) {
        m_matches.insert(key, hits, cost);
        return *m_matches.object(key);
    }
    m_uncached.reset(hits);
    return *m_uncached;
}

WebSearchPage WebCatalogue::search(const QString &text, int page, TitleOptions options)
{
    WebSearchPage answer;
    if (text.isEmpty())
        return answer;
    const std::shared_ptr<const TitleIndex> index = currentIndex();
    if (!index)
        return answer;
    const std::vector<int> &hits = matches(index, text, options);
    answer.total = int(hits.size());
    // The page count is rounded up. For 45 hits there are 3 pages, a request for page 7 clamps to
    // 3, and the page covers hits 40 to 44. With no hits, pages is 0 and page clamps to 1, so the
    // page is empty.
    answer.pages = (answer.total + kBooksPerPage - 1) / kBooksPerPage;
    answer.page = std::clamp(page, 1, std::max(1, answer.pages));
    const std::size_t first = std::size_t(answer.page - 1) * kBooksPerPage;
    const std::size_t end = std::min(hits.size(), first + kBooksPerPage);
    // Copies of a title all hold the searched text, so they are among the
    // hits: counting them there costs one pass over the hits, not the catalogue.
    QHash<int, std::vector<int>> copies;
    for (std::size_t i = first; i < end; ++i)
        copies.insert(index->titleGroup(hits[i]), {});
    // A single hit has no copies to collect; the fallback below counts it as its own only copy.
    if (answer.total > 1) {
        for (const int position : hits) {
            auto found = copies.find(index->titleGroup(position));
            if (found != copies.end())
                found->push_back(position);
        }
    }
    for (std::size_t i = first; i < end; ++i) {
        std::vector<int> same = copies.value(index->titleGroup(hits[i]));
        if (same.empty())
            same.push_back(hits[i]);
        answer.books.push_back(bookAt(*index, hits[i], same));
    }
    return answer;
}

// Scans every position, and the first exact number wins. The title's copies are looked up by
// pattern and kept only where the title is exactly equal. An empty title skips the lookup, so the
// book counts as its only copy.
std::optional<WebBook> WebCatalogue::book(const QString &number)
{
    if (number.isEmpty())
        return std::nullopt;
    const std::shared_ptr<const TitleIndex> index = currentIndex();
    if (!index)
        return std::nullopt;
    for (int position = 0; position < index->size(); ++position) {
        if (index->book(position).bookNumber != number)
            continue;
        const QString title = index->book(position).title;
        std::vector<int> same;
        if (!title.isEmpty())
            same = index->matchPattern(title);
        std::erase_if(same, [&](int copy) { return index->book(copy).title != title; });
        if (same.empty())
            same.push_back(position);
        return bookAt(*index, position, same);
    }
    return std::nullopt;
}

// Read from the database on each call, not through the index.
QString WebCatalogue::schoolName()
{
    return readSchoolName(m_database);
}

QByteArray searchJson(const WebSearchPage &page)
{
    QJsonArray books;
    for (const WebBook &book : page.books)
        books.append(bookObject(book));
    return QJsonDocument(QJsonObject{{u"total"_s, page.total},
                                     {u"page"_s, page.page},
                                     {u"pages"_s, page.pages},
                                     {u"books"_s, books}})
        .toJson(QJsonDocument::Compact);
}

QByteArray bookJson(const WebBook &book)
{
    return QJsonDocument(bookObject(book)).toJson(QJsonDocument::Compact);
}

} // namespace songtao
