#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3_stmt;

namespace songtao {

class Database;
class ServerResult;

// The one cursor through which every query runs: query, count and rewind,
// then step through the rows reading columns by name, then close.
class RecordSet
{
public:
    explicit RecordSet(Database &database);
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    // Prepares the statement; nothing runs yet. Gives up any statement held
    // before. False for a statement that cannot be prepared (syntax, missing
    // table or column, empty text, closed database), and for a text holding
    // a second statement after the first, as Database::execute refuses it.
    bool query(const QString &statement, const QStringList &values = {});

    // Runs the statement through all its rows counting them, then goes back
    // before the first row.
    bool countAndRewind();
    int recordCount() const { return m_count; }

    // Moves to the next row; false when the rows are exhausted or the step
    // fails, after which atEnd() is true.
    bool step();
    bool atEnd() const { return m_atEnd; }
    // The last step failed (a damaged page, a lock given up on) rather than
    // running out of rows: what was read is not the whole result.
    bool failed() const { return m_failed; }

    // The named column of the current row as text. ASCII letters in the name
    // match regardless of case, everything else exactly. A NULL, a missing
    // column or no current row give the empty text.
    QString readColumn(const QString &name) const;
    // The same by position, for callers walking many rows.
    QString readColumn(int index) const;
    // The column's stored bytes, not decoded; empty as readColumn() is.
    QByteArray readBytes(int index) const;
    // The same without a copy: valid only until the next step or close.
    QByteArrayView viewBytes(int index) const;
    // True for a NULL, which no comparison matches (unlike the empty text).
    bool isNull(int index) const;
    // Position of a result column by name, or -1.
    int columnIndex(const QString &name) const;
    QStringList columnNames() const { return m_columnNames; }

    void close();

private:
    bool usable() const;
    bool queryServer(const QString &statement, const QStringList &values);
    int serverColumn(int index) const;

    Database &m_database;
    sqlite3_stmt *m_statement = nullptr;
    // On a server: the whole answer, the row we are on, and which of its
    // columns are shown (its "rowid" is the file's hidden rowid).
    std::unique_ptr<ServerResult> m_serverRows;
    int m_serverRow = -1;
    QList<int> m_serverColumns;
    QStringList m_columnNames;
    QStringList m_foldedNames;
    int m_count = 0;
    bool m_atEnd = true;
    bool m_onRow = false;
    bool m_failed = false;
};

} // namespace songtao
