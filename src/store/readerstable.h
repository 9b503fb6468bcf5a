#pragma once

#include "store/readerrecord.h"
#include "store/tablerows.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// Every statement on 读者数据 (the reader register and the loan strings).
class ReadersTable
{
public:
    explicit ReadersTable(Database &database) : m_database(database) { }

    // The first reader with exactly this card number (letter case counts);
    // nothing when there is none or the table cannot be read.
    std::optional<ReaderRecord> find(const QString &cardNumber);
    // The same, telling a failed reading (false) from a reader not found.
    bool lookup(const QString &cardNumber, std::optional<ReaderRecord> &found);
    // Every reader in table order; nothing when the table cannot be read.
    std::optional<QList<ReaderRecord>> all();
    // The six columns of every reader, in their stored order.
    std::optional<TableRows> rows();
    // What the reader list shows of every reader, in table order: class,
    // name, card number, and the book-number and lending-date loan strings.
    std::optional<TableRows> listed();
    // Rows the table holds now; nothing when it cannot be counted.
    std::optional<qint64> count();
    // The card numbers in the table; nothing when it cannot be read.
    std::optional<QSet<QString>> cardNumbers();

    bool insert(const ReaderRecord &reader);
    // Deletes every row of the card number; none matching still succeeds.
    bool remove(const QString &cardNumber);
    // Deletes the reader's rows only while they hold no book, by their own
    // loan strings or by the lent-out table: the condition is in the
    // statement, so a lending committed a moment before is never orphaned.
    // The rows deleted, or -1 when the statement failed.
    qint64 removeHoldingNoBook(const QString &cardNumber);
    // The same for a whole list of cards in one statement.
    qint64 removeAllHoldingNoBook(const QStringList &cardNumbers);
    // Writes the three loan strings of the reader with this card number; a
    // card that matches no row still succeeds, as the statement does.
    bool updateLoans(const QString &cardNumber, const LoanStrings &loans);
    // The same for many readers in one statement; a card listed twice is
    // written as listed first.
    bool updateAllLoans(const QList<QPair<QString, LoanStrings>> &loans);
    // The first reader of each of these card numbers that has one, by card
    // number; nothing when the table cannot be read.
    std::optional<QHash<QString, ReaderRecord>> findAll(const QStringList &cardNumbers);
    bool clear();
    // Readers whose loan strings hold anything but the no-loans marker;
    // nothing when the table cannot be read.
    std::optional<qint64> countWithLoans();
    // Sets every reader's three loan strings to the no-loans marker.
    bool clearAllLoans();

    // Class, name and card number of every row of `cardNumber`.
    bool updateIdentity(const QString &cardNumber, const QString &className, const QString &name,
                        const QString &newCardNumber);
    // Every reader of each pair's first class moves to its second, all at
    // once: a class renamed to one that is itself renamed moves only once.
    bool renameClasses(const QList<QPair<QString, QString>> &renames);
    // Each class with its number of readers, in the order the classes first
    // appear; nothing when the table cannot be read.
    std::optional<QList<QPair<QString, qint64>>> classSizes();

private:
    Database &m_database;
};

} // namespace songtao
