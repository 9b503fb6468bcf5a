/*
 * Answers a scanned code from memory the way BooksTable::matchCode answers it from the table.
 * refresh() copies each book's number, title and barcode into vectors in table order and indexes
 * their row positions by number and by barcode; match() replays matchCode's pass over those
 * positions. The copy is read again only when the book table's stamp or the schema version has
 * moved.
 */
#include "store/bookcodes.h"

#include "common/gbk.h"
#include "store/database.h"
#include "store/schema.h"

namespace songtao {

bool BookCodeIndex::refresh()
{
    const qint64 stamp = m_database.tableStamp(kBookTable);
    const qint64 schema = m_database.schemaVersion();
    if (stamp == m_stamp && schema == m_schema)
        return true;
    std::optional<TableRows> rows = BooksTable(m_database).codes();
    // The rows could not be opened: the old contents and stamps stay, so the next call tries
    // again.
    if (!rows)
        return false;
    m_numbers.clear();
    m_titles.clear();
    m_byNumber.clear();
    m_byBarcode.clear();
    while (rows->next()) {
        const int row = int(m_numbers.size());
        m_numbers.push_back(rows->bytes(0));
        m_titles.push_back(rows->bytes(1));
        // A book with an empty title is left out, so a later titled book with the same number
        // wins, as in matchCode, whose pass stops only at a titled match.
        if (!m_titles.back().isEmpty() && !m_byNumber.contains(m_numbers.back()))
            m_byNumber.insert(m_numbers.back(), row);
        const QByteArray barcode = rows->bytes(2);
        if (!barcode.isEmpty())
            m_byBarcode[barcode].push_back(row);
    }
    // Stored only after the rows were read, so a refresh that fails is retried.
    m_stamp = stamp;
    m_schema = schema;
    return true;
}

std::optional<BooksTable::CodeMatch> BookCodeIndex::match(const QString &code)
{
    if (!refresh())
        return std::nullopt;
    // Values cross into SQLite as GBK and compare byte for byte: so do these.
    const QByteArray key = toGbk(code);
    BooksTable::CodeMatch match;
    const int numbered = m_byNumber.value(key, -1);
    if (numbered >= 0)
        match.numberTitle = fromGbk(m_titles[numbered]);
    // The table's one pass stops at the numbered book: barcodes after it
    // are never listed.
    const auto carriers = m_byBarcode.constFind(key);
    if (carriers == m_byBarcode.cend())
        return match;
    for (const int row : *carriers) {
        // For carriers at rows 3, 7 and 12 with the numbered book at 7: row 3 is listed, row 7 is
        // the numbered book itself and is skipped, and row 12 lies past it and ends the loop.
        if ((numbered >= 0 && row > numbered) || match.barcodeBooks.size() == 2)
            break;
        if (m_numbers[row] == key)
            continue;
        match.barcodeBooks << fromGbk(m_numbers[row]);
        match.barcodeTitles << fromGbk(m_titles[row]);
    }
    return match;
}

} // namespace songtao
