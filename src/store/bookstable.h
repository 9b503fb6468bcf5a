#pragma once

#include "store/tablerows.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// Positions of the book table's sixteen columns, in their stored order
// (bookColumns()): the rows of every book query come in this order.
enum class BookField : int {
    Barcode,
    BookNumber,
    ClassNumber,
    Category,
    CopyNumber,
    Title,
    Author,
    Publisher,
    Pages,
    Format,
    Edition,
    Printing,
    Price,
    Shelf,
    ReceivedOn,
    IsLent,
};
inline constexpr int kBookFieldCount = 16;

inline qsizetype fieldIndex(BookField field)
{
    return static_cast<qsizetype>(field);
}

// Every statement on 图书数据 (the catalogue).
class BooksTable
{
public:
    explicit BooksTable(Database &database) : m_database(database) { }

    // Rows the table holds now; 0 when it cannot be counted.
    int count();
    // The same, telling a table that cannot be counted (nothing) from an
    // empty one: for a question that must say exactly what it deletes.
    std::optional<qint64> rowCount();

    // `rows` books from `offset` on, in table order.
    std::optional<TableRows> page(int rows, int offset);
    // Books whose title matches the GBK-aware LIKE pattern.
    std::optional<TableRows> withTitleLike(const QString &pattern);
    // Books whose number is exactly `value` (letter case counts).
    std::optional<TableRows> withBookNumber(const QString &value);
    // Books whose barcode is exactly one of `values` (an ISBN's forms).
    std::optional<TableRows> withBarcode(const QStringList &values);
    std::optional<TableRows> all();
    // Every book's title, author, number, shelf, publisher (in that order), in
    // table order: the columns result lists show, read without the rest.
    std::optional<TableRows> listed();
    // Every book's number, barcode, title and shelf (in that order), in
    // table order: what a stock-taking compares its scans with.
    std::optional<TableRows> shelved();
    // Books meeting every condition given (a condition left empty is none):
    // the title matches the LIKE pattern, the number or barcode is exact.
    std::optional<TableRows> matching(const QString &titlePattern, const QString &bookNumber,
                                      const QStringList &barcodes);

    // The title of the first book with exactly this number, or empty.
    QString titleOf(const QString &bookNumber);
    // The numbers of the books with exactly this title and author (a
    // missing value reads as empty), in table order: the copies of a title.
    std::optional<QStringList> copiesOf(const QString &title, const QString &author);

    // What a scanned code names: the book with this number, else the books
    // whose printed barcode it is (at most two are read: one is a book, two
    // are a doubt). One pass over the table; nothing when it cannot be read.
    struct CodeMatch
    {
        QString numberTitle; // the title of the book with this number, or empty
        QStringList barcodeBooks; // book numbers carrying it as their barcode
        QStringList barcodeTitles;
    };
    std::optional<CodeMatch> matchCode(const QString &code);
    // Every book's number, title and barcode (in that order), in table
    // order, for an index of the codes a scanner reads.
    std::optional<TableRows> codes();

    // One row of sixteen values in column order.
    bool insert(const QStringList &values);
    bool clear();
    // Every book number in the table; nothing when it cannot be read.
    std::optional<QSet<QString>> numbers();
    // Books with exactly this number; nothing when they cannot be counted.
    std::optional<qint64> countWithNumber(const QString &bookNumber);
    // The first book (in table order) with this number gets the sixteen
    // values; none matching still succeeds, as the statement does.
    bool updateFirst(const QString &bookNumber, const QStringList &values);
    // Deletes the first book with this number.
    bool removeFirst(const QString &bookNumber);

private:
    std::optional<TableRows> select(const QString &condition, const QStringList &values);

    Database &m_database;
};

} // namespace songtao
