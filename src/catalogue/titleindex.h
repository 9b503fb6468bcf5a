#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace songtao {

class Database;

// What a result row shows of a book beside its title.
enum class BookState { OnShelf, Lent, Lost, Held };

struct IndexedBook
{
    QString title;
    QString author;
    QString bookNumber;
    QString shelf;
    QString publisher; // shown by the catalogue on the school network
};

// The title search's Chinese-aware options, both off by default.
struct TitleOptions
{
    bool acrossScripts = false; // 繁简通查: 东坡 finds 東坡詞選 and back
    bool initials = false; // 拼音首字母: hlm finds 红楼梦 (as well as what the text finds)
};

// Where a book is: who holds it and until when, for the result lists.
struct BookWhereabouts
{
    BookState state = BookState::OnShelf;
    QString cardNumber; // of the reader holding it
    QString readerName; // the holder's name, when the holder is registered
    QString dueDate; // as the loan list writes it, when the lending date is known

    // "在架", "借出 " + card number (+ " " + name), "丢失", "预约保留" (the
    // card of the reader it is kept for in cardNumber)
    QString stateText() const;
};

// The catalogue held in memory for searching as the librarian types: every
// book's listed columns in table order, and all titles as FoldedTitles
// (GBK bytes with the ASCII letters folded, looked up by their characters
// and pairs of characters). A title
// matches exactly when the database's own like() would match it (same
// characters, same case rule, NULL titles never), so a search through the
// index lists what the statement lists, in the same order.
//
// An index never changes once read: a result list keeps the one its rows
// came from while a newer one is read for the next search.
class TitleIndex
{
public:
    TitleIndex();
    ~TitleIndex();

    // The catalogue as it is now; nothing when it cannot be read. With
    // `sameBooks`, an index whose book table is known to be unchanged since,
    // only the loans are read again. Copies held for readers are shown as
    // of `today` (holds that ran out passed on), or as stored without a day.
    static std::shared_ptr<const TitleIndex>
    read(Database &database, const TitleIndex *sameBooks = nullptr, QDate today = QDate());

    // Positions (in table order) of the books whose title is like
    // "%" + text + "%", '%' and '_' inside the text acting as wildcards.
    std::vector<int> matchTitle(const QString &text) const;
    // The same with the options: with 繁简通查 the title and the text are
    // both simplified first; with 拼音首字母 a title the text's letters spell
    // the first letters of is found as well. The forms these compare are
    // made on the first search that asks for them, once per index.
    std::vector<int> matchTitle(const QString &text, TitleOptions options) const;
    // The same for a whole LIKE pattern.
    std::vector<int> matchPattern(const QString &pattern) const;

    // Makes the title lists searches use from the second on now: a server
    // that answers many searches has its first new question wait no longer
    // than the others.
    void prepareTitleSearch() const;

    int size() const;
    // The same number for books whose titles read the same (copies of one
    // title), different ones for the others. Every title is read on the
    // first call, once per book table.
    int titleGroup(int position) const;
    // Decoded on the first call for that book and kept: only the rows shown,
    // listed or sorted ask, and reading the index decodes nothing. An index
    // is used on one thread (the window's, or the command's).
    const IndexedBook &book(int position) const;
    BookWhereabouts whereabouts(int position) const;

    // How long the reading took, for the benchmark.
    double buildMs() const { return m_buildMs; }

private:
    struct Books;
    void readLoans(Database &database, QDate today);
    QByteArrayView listedBytes(int position, int field) const;
    struct ChineseForms;
    const ChineseForms &chineseForms() const;

    // What was read of the book table, shared by the indexes made from it:
    // a lending changes where books are, never the books, so the next index
    // keeps these and reads only the loans.
    std::shared_ptr<Books> m_books;
    QHash<QByteArray, BookWhereabouts> m_out; // by the book number's stored bytes
    double m_buildMs = 0;
};

// Keeps the index of one connection current: it is read again after any
// write, by this or another connection, a table made or dropped, or a
// reopening (the database's change stamps), or a new day (a hold may have
// run out), and only when next asked for; after
// writes that left the book table alone, only the loans are read.
class TitleIndexKeeper
{
public:
    explicit TitleIndexKeeper(Database &database) : m_database(database) { }

    // The current index, its holds as of `today`; nothing when the
    // catalogue cannot be read.
    std::shared_ptr<const TitleIndex> current(QDate today);

private:
    Database &m_database;
    QDate m_day;
    qint64 m_stamp = -1;
    qint64 m_bookStamp = -1;
    qint64 m_schema = -1;
    std::shared_ptr<const TitleIndex> m_index;
};

} // namespace songtao
