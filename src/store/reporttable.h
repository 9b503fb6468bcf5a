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
    // The lendings of one year in table order, read as `columns` (by
    // default those after the year).
    std::optional<TableRows> year(int year, const QStringList &columns = reportColumns());

    // Every lending of one book, oldest first (table order), read as
    // `columns`.
    std::optional<TableRows> historyOf(const QString &bookNumber,
                                       const QStringList &columns = reportColumns());

    // Lendings counted over the days `from` to `to` (both included) of
    // their 借书日期; a date text that is no date counts on no day. Each
    // result is read by the column names given beside it, the count as
    // kLendingsColumn.
    // 图书编号, 书名 (its latest stored title), count: most lent first, ties
    // by book number.
    std::optional<TableRows> lendingsPerBook(QDate from, QDate to);
    // 书名, count: copies of one title together, most lent first, ties by
    // title.
    std::optional<TableRows> lendingsPerTitle(QDate from, QDate to);
    // 借阅者, count: one row per borrower text as stored.
    std::optional<TableRows> lendingsPerBorrower(QDate from, QDate to);
    // kMonthColumn (yyyymm), count: months with lendings, in order.
    std::optional<TableRows> lendingsPerMonth(QDate from, QDate to);

    static inline const QString kLendingsColumn = QStringLiteral("lendings");
    static inline const QString kMonthColumn = QStringLiteral("month");

private:
    Database &m_database;
};

} // namespace songtao
