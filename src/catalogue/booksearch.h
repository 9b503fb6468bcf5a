#pragma once

#include <QString>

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

private:
    int bookTotal();

    Database &m_database;
    Clock &m_clock;
    Dialogs &m_dialogs;
    // Rows skipped before the page shown when browsing all books.
    int m_pageStart = 0;
    int m_rowsPerPage = 0;
    // The catalogue's size, counted again only once the database changed.
    int m_bookTotal = 0;
    qint64 m_countedAt = -1;
};

} // namespace songtao
