#pragma once

#include "store/bookstable.h"

#include <QByteArray>
#include <QHash>

#include <optional>
#include <vector>

namespace songtao {

class Database;

// The catalogue's book numbers and barcodes held in memory for the counter.
// 图书数据 has no index of its own (its shape is fixed), so each lookup in
// the table reads all of it; a scan desk asks for every code scanned. Read
// again only when the book table changed (its table stamp), so lendings and
// returns, which leave it alone, keep it.
class BookCodeIndex
{
public:
    explicit BookCodeIndex(Database &database) : m_database(database) { }

    // Reads the codes now when they are stale, so that the first scan need
    // not wait; false when the table cannot be read.
    bool refresh();
    // What BooksTable::matchCode answers for `code`, from memory.
    std::optional<BooksTable::CodeMatch> match(const QString &code);

private:
    Database &m_database;
    qint64 m_stamp = -1;
    qint64 m_schema = -1;
    // Book numbers and titles as stored, in table order.
    std::vector<QByteArray> m_numbers;
    std::vector<QByteArray> m_titles;
    // The first book with this number and a title that is not empty.
    QHash<QByteArray, int> m_byNumber;
    // Every book carrying this barcode, in table order.
    QHash<QByteArray, std::vector<int>> m_byBarcode;
};

} // namespace songtao
