#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace songtao {

class Database;
class LendingDays;
class RecordSet;

// The rows of one query of a table module, walked once in order, each read
// as the columns the module asked for (by position in that list). The count
// is known before the first row, for progress and paging texts.
class TableRows
{
public:
    TableRows(TableRows &&) noexcept;
    TableRows &operator=(TableRows &&) noexcept;
    ~TableRows();

    // Prepares `statement` and looks up `columns` among its result columns;
    // nothing when it cannot be prepared. Only the table modules call this.
    static std::optional<TableRows> open(Database &database, const QString &statement,
                                         const QStringList &values, const QStringList &columns);

    // Runs through the rows once to count them and goes back before the
    // first; false when the reading fails (the count is then what was read).
    bool count();
    int total() const;

    // Moves to the next row; false past the last one.
    bool next();
    // The walk stopped at a failed step, not at the last row.
    bool failed() const;
    // Column `index` of the requested list on the current row.
    QString value(qsizetype index) const;
    QStringList values() const;
    // The stored bytes of column `index`, and whether it holds NULL: for an
    // index that compares what the database compares.
    QByteArray bytes(qsizetype index) const;
    // The same without a copy, valid only until the next row.
    QByteArrayView viewBytes(qsizetype index) const;
    bool isNull(qsizetype index) const;
    qsizetype columnCount() const { return m_indexes.size(); }

    // From now on next() passes over the rows whose column `index` names no
    // day from `from` to `to` (both included); day() is then the current
    // row's day as yyyymmdd. count() still counts every row.
    void keepDaysBetween(qsizetype index, QDate from, QDate to);
    int day() const { return m_day; }

private:
    explicit TableRows(std::unique_ptr<RecordSet> records);

    std::unique_ptr<RecordSet> m_records;
    QList<int> m_indexes;
    std::unique_ptr<LendingDays> m_days;
    int m_dayIndex = -1;
    int m_firstDay = 0;
    int m_lastDay = 0;
    int m_day = 0;
};

using TakeRow = std::function<void(const TableRows &)>;

// Hands each row of `statement` to `take`, in order. False when the statement
// cannot be prepared or the walk stops at a failed step (a damaged page, a
// lost connection): a table read in part is no answer, or the rows after the
// failure would pass for rows never written.
bool takeEveryRow(Database &database, const QString &statement, const QStringList &values,
                  const QStringList &columns, const TakeRow &take);

// The same for every row of the newer table `name` in table order, read as
// the columns it is made with; true without a row while the library does not
// hold the table yet.
bool takeOwnTableRows(Database &database, const QString &name, const TakeRow &take);

} // namespace songtao
