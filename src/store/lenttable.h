#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// A book's row of the lent-out table: who holds it, or the no-loans marker
// once it came back.
struct LentRecord
{
    QString bookNumber;
    QString cardNumber;

    bool isOut() const;
};

// Every statement on 借出数据 (which book is out, and to whom).
class LentTable
{
public:
    explicit LentTable(Database &database) : m_database(database) { }

    // The first row of the book, or nothing when the book has none; false
    // when the table cannot be read.
    bool find(const QString &bookNumber, std::optional<LentRecord> &found);

    // The card number holding each book that is out now; nothing when the
    // table cannot be read. A book with several rows counts by its first.
    std::optional<QHash<QString, QString>> booksOut();
    // Every book with a row, out or returned; nothing when the table cannot
    // be read.
    std::optional<QSet<QString>> booksWithRows();

    bool insert(const QString &bookNumber, const QString &cardNumber);
    bool setBorrower(const QString &bookNumber, const QString &cardNumber);
    bool markReturned(const QString &bookNumber);
    // Of these books, those out now with their holders, each by its first
    // row; nothing when the table cannot be read.
    std::optional<QHash<QString, QString>> holdersOf(const QStringList &bookNumbers);
    // Every row of these books marks them returned, in one statement.
    bool markAllReturned(const QStringList &bookNumbers);
    // Every row naming `from` as its borrower names `to` instead.
    bool changeCardNumber(const QString &from, const QString &to);
    bool clear();
    // Rows the table holds, returned books' rows included; nothing when it
    // cannot be counted.
    std::optional<qint64> count();

private:
    Database &m_database;
};

} // namespace songtao
