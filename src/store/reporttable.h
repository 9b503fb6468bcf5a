#pragma once

#include "store/schema.h"
#include "store/tablerows.h"

#include <QDate>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// One lending as the report records it.
struct ReportEntry
{
    QString year;
    QString bookNumber;
    QString title;
    QString borrower; // class and name
    QString lentOn;
};

// Every statement on 借阅报表 (the lending report).
class ReportTable
{
public:
    explicit ReportTable(Database &database) : m_database(database) { }

    // A lending, not returned yet (its return date empty).
    bool insertLending(const ReportEntry &entry);
    // Dates the book's lendings that are not returned yet.
    bool markReturned(const QString &bookNumber, const QString &returnedOn);
    // The same for many books in one statement.
    bool markAllReturned(const QStringList &bookNumbers, const QString &returnedOn);
    // The lendings of one year in table order, read as `columns` (by
    // default those after the year).
    std::optional<TableRows> year(int year, const QStringList &columns = reportColumns());

    // Every lending of one book, oldest first (table order), read as
    // `columns`.
    std::optional<TableRows> historyOf(const QString &bookNumber,
                                       const QStringList &columns = reportColumns());

    // The lendings whose 借书日期 falls on the days `from` to `to` (both
    // included), in table order (oldest first), read as 图书编号, 书名,
    // 借阅者 and 借书日期, each row's day (yyyymmdd) as day(). A date text that
    // is no date falls on no day.
    std::optional<TableRows> lendingsBetween(QDate from, QDate to);

private:
    Database &m_database;
};

} // namespace songtao
