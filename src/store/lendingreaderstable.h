#pragma once

#include "store/tablerows.h"

#include <QDate>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// Who made each lending (借阅读者): a row per row of 借阅报表 written by a
// lending, naming it as the report does (book, date text, borrower text)
// and adding the reader's card number, which the report never kept. Made by
// the first lending that writes one; lendings of earlier versions have none.
inline const QString kLendingReadersTable = QStringLiteral("借阅读者");

struct LendingReader
{
    QString bookNumber;
    QString lentOn; // as 借书日期 of the report row
    QString borrower; // as 借阅者 of the report row
    QString cardNumber;
};

// Every statement on 借阅读者.
class LendingReadersTable
{
public:
    explicit LendingReadersTable(Database &database) : m_database(database) { }

    bool exists();
    // Adds the lending's row, making the table first if needed.
    bool insert(const LendingReader &lending);
    // The rows whose 借书日期 falls on the days `from` to `to` (both
    // included), in table order, read as 图书编号, 借书日期, 借阅者 and
    // 借书证号; nothing when the table is missing or cannot be read.
    std::optional<TableRows> between(QDate from, QDate to);
    // The lendings recorded under card `from` are recorded under `to`; a
    // file without the table has nothing to change.
    bool changeCardNumber(const QString &from, const QString &to);

private:
    Database &m_database;
};

} // namespace songtao
