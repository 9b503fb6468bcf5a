#pragma once

#include "catalogue/titleindex.h"
#include "common/clock.h"

#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace songtao {

class Database;

// A book as the catalogue on the school network shows it: what is on its
// spine and where it stands, never who holds it.
struct WebBook
{
    QString number;
    QString title;
    QString author;
    QString publisher;
    QString shelf;
    QString state; // 在架, 借出 or 丢失
    QString due; // YYYY-MM-DD while lent with a known date, else empty
    int copies = 1; // books of the same title among the catalogue's
    int copiesOnShelf = 0;
};

struct WebSearchPage
{
    int total = 0;
    int page = 1; // from 1
    int pages = 0;
    std::vector<WebBook> books;
};

// The answers of the catalogue server, read from the same index (and so by
// the same rules) as the search page, and current after every change made
// by any desk or command (the database's change stamps).
class WebCatalogue
{
public:
    static constexpr int kBooksPerPage = 20;

    // Holds run out by `clock`'s days; without one, by the calendar's.
    explicit WebCatalogue(Database &database, const Clock *clock = nullptr)
        : m_database(database), m_clock(clock ? *clock : m_systemClock)
    { }

    // One page of the books whose title holds `text`; a page past the end
    // gives the last one. Nothing found for an empty text.
    WebSearchPage search(const QString &text, int page, TitleOptions options);
    // The first book with exactly this number.
    std::optional<WebBook> book(const QString &number);
    // For the heading; empty when the school named none.
    QString schoolName();
    // What every answer is read from. It moves on after any change to the
    // library, by any desk or command (the school's name as well), and while
    // it stays the same an answer given before is still right; null when the
    // catalogue cannot be read.
    std::shared_ptr<const void> revision() { return currentIndex(); }
    // How long the library's change stamps (a statement and file locks each
    // on a file) are trusted once read: searches streaming in then cost no
    // statement each. 0, the default, reads them for every answer.
    void setFreshness(int ms) { m_freshnessMs = ms; }

private:
    std::shared_ptr<const TitleIndex> currentIndex();
    // The hits of `text` in `index`: a class paging through one search asks
    // for its list again and again, so the lists of recent searches are kept
    // while the index is the same.
    const std::vector<int> &matches(const std::shared_ptr<const TitleIndex> &index,
                                    const QString &text, TitleOptions options);
    WebBook bookAt(const TitleIndex &index, int position, const std::vector<int> &sameTitle);

    Database &m_database;
    SystemClock m_systemClock;
    const Clock &m_clock;
    TitleIndexKeeper m_index{m_database};
    int m_freshnessMs = 0;
    std::shared_ptr<const TitleIndex> m_current;
    QElapsedTimer m_currentRead;
    std::shared_ptr<const TitleIndex> m_matchedIn;
    // Up to a million hits in all (4 MB).
    QCache<QString, std::vector<int>> m_matches{1000000};
    std::unique_ptr<std::vector<int>> m_uncached; // a list too long to keep
};

// The due date of the loan lists ("2016年4月20日") as YYYY-MM-DD; empty for
// any other text.
QString isoDueDate(const QString &listedDueDate);

// UTF-8 JSON of the answers, with the field names other tools rely on.
QByteArray searchJson(const WebSearchPage &page);
QByteArray bookJson(const WebBook &book);

} // namespace songtao
