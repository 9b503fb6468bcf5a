/*
 * Runs the book page's searches and browsing against the database and passes what it finds to a
 * BookListSink. search() checks the search text and the page size, resets paging and calls fill();
 * previousPage() and nextPage() move m_pageStart and call fill() again, only while browsing all
 * books. fill() clears the sink, then lists one page of the table, the title index's answer, or
 * the rows matching a book number or barcode, ending with a status line carrying the catalogue's
 * size. bookTotal() caches that size against the database's change stamp.
 */
#include "catalogue/booksearch.h"

#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "common/numbertext.h"
#include "records/isbn.h"
#include "store/bookstable.h"
#include "store/database.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The loop is bounded by total() and stops early if next() runs out. With firstNumber 40 the rows
// are numbered 41, 42 and so on. State and due date are left blank.
void listRows(TableRows &rows, int firstNumber, BookListSink &sink)
{
    const int count = rows.total();
    for (int i = 1; i <= count && rows.next(); ++i) {
        sink.appendRow({firstNumber + i,
                        rows.value(fieldIndex(BookField::Title)),
                        rows.value(fieldIndex(BookField::Author)),
                        rows.value(fieldIndex(BookField::BookNumber)),
                        rows.value(fieldIndex(BookField::Shelf)),
                        {},
                        {}});
    }
}

} // namespace

BookListRow TitleHits::row(int row) const
{
    // positions holds places in the index, but the row's number is its place in the answer plus
    // one.
    const int position = positions[std::size_t(row)];
    const IndexedBook &book = index->book(position);
    const BookWhereabouts where = index->whereabouts(position);
    return {row + 1,    book.title,        book.author,  book.bookNumber,
            book.shelf, where.stateText(), where.dueDate};
}

void BookListSink::appendHits(const TitleHits &hits)
{
    // Falls back to one appendRow per hit, each built from the index.
    for (int i = 0; i < hits.size(); ++i)
        appendRow(hits.row(i));
}

std::optional<TitleHits> BookSearch::titleSearch(const QString &text, TitleOptions options)
{
    return titleSearch(text, options, m_clock.now().date());
}

std::optional<TitleHits> BookSearch::titleSearch(const QString &text, TitleOptions options,
                                                 QDate today)
{
    // An empty text gives no answer rather than every title.
    if (text.isEmpty())
        return std::nullopt;
    // The answer keeps the shared index, so its positions keep referring to the index they were
    // read from.
    std::shared_ptr<const TitleIndex> index = m_index.current(today);
    if (!index)
        return std::nullopt;
    std::vector<int> positions = index->matchTitle(text, options);
    return TitleHits{std::move(index), std::move(positions)};
}

SearchOutcome BookSearch::search(SearchKind kind, const QString &text,
                                 const QString &rowsPerPageText, BookListSink &sink)
{
    // Browsing all books needs no search text.
    if (kind != SearchKind::AllBooks && text.isEmpty()) {
        sink.showStatus(u"请输入要搜索的内容"_s);
        return SearchOutcome::SearchTextMissing;
    }
    m_pageStart = 0;
    // The parsed size is stored even when it is then refused.
    m_rowsPerPage = textToInt(rowsPerPageText);
    if (m_rowsPerPage <= 0) {
        m_dialogs.notify(u"请输入大于0的数"_s, kNoticeTitle);
        return SearchOutcome::RowsPerPageNotPositive;
    }
    fill(kind, text, sink);
    return SearchOutcome::Filled;
}

void BookSearch::previousPage(SearchKind kind, BookListSink &sink)
{
    // A rejected page size stays stored; paging with it would list the whole
    // catalogue unpaged or walk to negative offsets.
    if (kind != SearchKind::AllBooks || m_pageStart == 0 || m_rowsPerPage <= 0)
        return;
    // Start 30 with 20 per page goes back to 10; start 10 goes back to 0.
    m_pageStart = std::max(0, m_pageStart - m_rowsPerPage);
    fill(kind, {}, sink);
}

void BookSearch::nextPage(SearchKind kind, BookListSink &sink)
{
    if (kind != SearchKind::AllBooks || m_rowsPerPage <= 0)
        return;
    // Tested before advancing: past the end come empty pages, then the first.
    if (m_bookTotal < m_pageStart)
        m_pageStart = 0;
    else
        m_pageStart += m_rowsPerPage;
    // Browsing ignores the text, so none is passed.
    fill(kind, {}, sink);
}

int BookSearch::bookTotal()
{
    // Counting 100,000 books on every page turn would cost more than the
    // page; the count holds until anything is written to the database.
    const qint64 stamp = m_database.changeStamp();
    // A count of zero is never trusted, so an empty catalogue is counted again on each call.
    if (stamp != m_countedAt || m_bookTotal == 0) {
        m_bookTotal = BooksTable(m_database).count();
        m_countedAt = stamp;
    }
    return m_bookTotal;
}

void BookSearch::fill(SearchKind kind, const QString &text, BookListSink &sink)
{
    // The list is cleared first, so every early return below leaves it empty.
    sink.clearRows();
    const QDateTime start = m_clock.now();
    const QString total = integerText(bookTotal());
    BooksTable books(m_database);

    if (kind == SearchKind::AllBooks) {
        // One page of rows per call, skipping m_pageStart rows, so the numbers continue from the
        // page start.
        std::optional<TableRows> rows = books.page(m_rowsPerPage, m_pageStart);
        if (rows && rows->count()) {
            sink.showStatus(u"正在显示符合条件的图书"_s);
            listRows(*rows, m_pageStart, sink);
        }
        sink.showStatus(u"浏览全部图书，当前图书总数："_s + total);
        return;
    }

    if (kind == SearchKind::Title) {
        // Through the index: the same rows as the statement, without reading
        // the table twice for each search.
        std::optional<TitleHits> hits = titleSearch(text, m_titleOptions, start.date());
        // No answer leaves the list empty and the status as it was.
        if (!hits)
            return;
        const QDateTime end = m_clock.now();
        sink.showStatus(u"正在显示符合条件的图书"_s);
        sink.appendHits(*hits);
        sink.showStatus(u"查询结束，耗时"_s + integerText(elapsedWholeSeconds(start, end))
                        + u"秒，搜索到"_s + integerText(hits->size()) + u"个记录，当前图书总数："_s
                        + total);
        return;
    }

    std::optional<TableRows> rows;
    switch (kind) {
    // Title and all books were handled above; they stay here only so the switch names every kind.
    case SearchKind::Title:
        break;
    case SearchKind::BookNumber:
        rows = books.withBookNumber(text);
        break;
    case SearchKind::Barcode:
        rows = books.withBarcode(barcodeSearchForms(text));
        break;
    case SearchKind::AllBooks:
        break;
    }
    // A failed query or no match returns with the list cleared and no status line.
    if (!rows || !rows->count())
        return;
    // The count is read before listing, which moves through the rows.
    const int found = rows->total();
    const QDateTime end = m_clock.now();
    sink.showStatus(u"正在显示符合条件的图书"_s);
    // Matches are numbered from 1, as they are not a page of the whole table.
    listRows(*rows, 0, sink);
    sink.showStatus(u"查询结束，耗时"_s + integerText(elapsedWholeSeconds(start, end))
                    + u"秒，搜索到"_s + integerText(found) + u"个记录，当前图书总数："_s + total);
}

} // namespace songtao
