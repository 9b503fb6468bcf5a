#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// Books with a status beside the catalogue's own columns (图书状态: one row
// per book; today the only status is lost). Made when the first status is
// written, so the four tables of the catalogue and loans keep their shape.
inline const QString kBookStatusTable = QStringLiteral("图书状态");
inline const QString kLostStatus = QStringLiteral("丢失");

// Every statement on 图书状态.
class BookStatusTable
{
public:
    explicit BookStatusTable(Database &database) : m_database(database) { }

    // Every book's status by book number; empty without the table; nothing
    // when it cannot be read.
    std::optional<QHash<QString, QString>> all();
    // Whether the book is marked lost; nothing when that cannot be read.
    std::optional<bool> isLost(const QString &bookNumber);
    // Marks the books lost (the caller's transaction keeps them together).
    bool markLost(const QStringList &bookNumbers, const QString &markedOn);
    // Removes the book's status; writes nothing when there is no table.
    bool clear(const QString &bookNumber);
    // The same for many books in one statement.
    bool clearAll(const QStringList &bookNumbers);

private:
    Database &m_database;
};

} // namespace songtao
