#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace songtao {

class Database;

// A list of keys (or key pairs) held in a temporary table of the connection
// for as long as the object lives, so that one statement can join a whole
// list against a table: the four original tables have no index, and a
// statement per key would read the whole table once per key. The table lives
// in SQLite's temporary schema, never in the library's file.
class TemporaryKeys
{
public:
    // `name` must be a plain identifier of our own; it is never a user's text.
    TemporaryKeys(Database &database, const QString &name);
    ~TemporaryKeys();
    TemporaryKeys(const TemporaryKeys &) = delete;
    TemporaryKeys &operator=(const TemporaryKeys &) = delete;

    // Fills the table: one column `键`, unique; repeated keys are kept once.
    bool fill(const QStringList &keys);
    // Fills it with pairs: `键` (unique: the first pair of a key wins) and `值`.
    bool fill(const QList<QPair<QString, QString>> &pairs);
    // Fills it with rows of `width` texts: `键` (unique: the first row of a
    // key wins) and then `值1` to `值<width - 1>`.
    bool fill(const QList<QStringList> &rows, int width);

    // The table's qualified name, to put into a statement.
    QString table() const;

private:
    bool make(const QString &valueColumns);

    Database &m_database;
    QString m_name;
    bool m_made = false;
};

} // namespace songtao
