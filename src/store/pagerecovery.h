#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace songtao {

// One value as the file stores it: text and blobs as their bytes (a GBK
// text stays the bytes it was, never decoded and encoded again).
struct StoredValue
{
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

struct StoredRow
{
    qint64 rowid = 0;
    QList<StoredValue> values;
};

// A table of the damaged file as its schema named it.
struct FoundTable
{
    QByteArray name; // the stored bytes of the name
    QByteArray statement; // its CREATE TABLE statement; empty when unknown
    quint32 rootPage = 0;
    bool whole = true; // every page of its tree read
};

// Reads a damaged SQLite file page by page, as SQLite's own recovery does,
// without SQLite: what SQLite refuses whole (a file cut short, a damaged
// page in a table's tree) still gives every row on the pages that read.
// Rows come through `take`, table by table: first each table's tree from
// its root, then the leaf pages no readable tree reaches, each given to the
// table its parent pages lead to, else to the one table whose rows have
// as many columns. `take` gets the index into `tables` of the row's table,
// or -1 for a row whose table cannot be told; it is never given the same
// rowid twice for one table.
class PageRecovery
{
public:
    using RowTaker = std::function<void(qsizetype table, const StoredRow &row)>;

    // `knownColumns`: how many columns a table has, by its stored name, for
    // tables whose rows may all be lost (the four tables of the library).
    explicit PageRecovery(const QString &path, QList<QPair<QByteArray, int>> knownColumns = {});
    ~PageRecovery();
    PageRecovery(const PageRecovery &) = delete;
    PageRecovery &operator=(const PageRecovery &) = delete;

    // False when the file cannot be read at all (missing, empty, a folder).
    bool open();
    // The tables the schema names (read from the first page's tree).
    const QList<FoundTable> &tables() const { return m_tables; }
    // Walks the file once, giving every row it can read.
    void readRows(const RowTaker &take);
    // Rows read with no table to give them to (passed to `take` with -1).
    qint64 unplacedRows() const { return m_unplaced; }

private:
    struct File;
    std::unique_ptr<File> m_file;
    QList<FoundTable> m_tables;
    QList<QPair<QByteArray, int>> m_knownColumns;
    qint64 m_unplaced = 0;
};

} // namespace songtao
