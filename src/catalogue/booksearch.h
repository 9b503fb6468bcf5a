#pragma once

#include "catalogue/titleindex.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace songtao {

class Clock;
class Database;
class Dialogs;

// The entries of the search kind box, in their order.
enum class SearchKind { Title = 0, BookNumber = 1, Barcode = 2, AllBooks = 3 };

struct BookListRow
{
    int number = 0; // 1-based; when browsing, the row's place in the whole table
    QString title;
    QString author;
    QString bookNumber;
    QString shelf;
    QString state; // "在架", "借出 " + card number, "丢失"
    QString dueDate; // while lent
};

// A title search's answer: positions in the index it was read from.
struct TitleHits
{
    std::shared_ptr<const TitleIndex> index;
    std::vector<int> positions;

    int size() const { return int(positions.size()); }
    // Row `row` of the answer, numbered from 1.
    BookListRow row(int row) const;
};

// Where a fill puts what it finds. The page shows rows as they come, so a
// long result is visible while it is still being read.
class BookListSink
{
public:
    BookListSink() = default;
    BookListSink(const BookListSink &) = delete;
    BookListSink &operator=(const BookListSink &) = delete;
    virtual ~BookListSink() = default;

    virtual void clearRows() = 0;
    virtual void appendRow(const BookListRow &row) = 0;
    virtual void showStatus(const QString &text) = 0;
    // A title search's rows all at once; by default appended one by one. A
    // list that draws only what is on screen takes the answer as it is.
    virtual void appendHits(const TitleHits &hits);
};

enum class SearchOutcome {
    Filled,
    SearchTextMissing, // focus belongs in the search box
    RowsPerPageNotPositive, // focus belongs in the rows-per-page box
};

// Book search and browsing: owns the paging (page start, rows per page) and
// the count of books it shows.
class BookSearch
{
public:
    BookSearch(Database &database, Clock &clock, Dialogs &dialogs)
        : m_database(database), m_clock(clock), m_dialogs(dialogs)
    { }

    // The page size browsing starts with, before the first search.
    void setRowsPerPage(int rows) { m_rowsPerPage = rows; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int pageStart() const { return m_pageStart; }

    // The search button: checks the texts, resets paging, fills the list.
    SearchOutcome search(SearchKind kind, const QString &text, const QString &rowsPerPageText,
                         BookListSink &sink);
    // The paging buttons; they act only while browsing all books.
    void previousPage(SearchKind kind, BookListSink &sink);
    void nextPage(SearchKind kind, BookListSink &sink);

    // Queries and lists.
    void fill(SearchKind kind, const QString &text, BookListSink &sink);

    // A title search as the text is typed: no checks, no paging, the same
    // rows as the search button would list. Nothing when the text is empty
    // or the catalogue cannot be read.
    std::optional<TitleHits> titleSearch(const QString &text, TitleOptions options);
    // The same, its copies' holds as of `today`.
    std::optional<TitleHits> titleSearch(const QString &text, TitleOptions options, QDate today);
    // The same with the options set below (both off until set).
    std::optional<TitleHits> titleSearch(const QString &text)
    {
        return titleSearch(text, m_titleOptions);
    }
    // The Chinese-aware options every title search uses from now on, typed
    // or by the search button.
    void setTitleOptions(TitleOptions options) { m_titleOptions = options; }
    TitleOptions titleOptions() const { return m_titleOptions; }

private:
    int bookTotal();

    Database &m_database;
    Clock &m_clock;
    Dialogs &m_dialogs;
    TitleIndexKeeper m_index{m_database};
    TitleOptions m_titleOptions;
    // Rows skipped before the page shown when browsing all books.
    int m_pageStart = 0;
    int m_rowsPerPage = 0;
    // The catalogue's size, counted again only once the database changed.
    int m_bookTotal = 0;
    qint64 m_countedAt = -1;
};

} // namespace songtao
