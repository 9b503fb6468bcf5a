/*
 * Holds a list of keys in a temporary table of the connection. Each fill first remakes the table
 * through make, which drops any table of that name and creates it with a unique text key column
 * plus value columns. It then inserts one row per entry with conflicts ignored, so the first row
 * of a repeated key stays. m_made records a successful creation, so the destructor drops only a
 * table this object made.
 */
#include "store/temporarykeys.h"

#include "store/database.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

TemporaryKeys::TemporaryKeys(Database &database, const QString &name)
    : m_database(database), m_name(name)
{ }

TemporaryKeys::~TemporaryKeys()
{
    if (m_made)
        m_database.execute(u"drop table if exists "_s + table());
}

QString TemporaryKeys::table() const
{
    return m_database.temporaryTable(m_name);
}

bool TemporaryKeys::make(const QString &valueColumns)
{
    // A table left by an earlier use on this connection is emptied, not
    // trusted: it may hold another list.
    if (!m_database.execute(u"drop table if exists "_s + table()))
        return false;
    m_made = m_database.createTemporaryTable(m_name, u"键 text primary key"_s + valueColumns);
    return m_made;
}

bool TemporaryKeys::fill(const QStringList &keys)
{
    if (!make({}))
        return false;
    const QString insert = u"insert into "_s + table() + u" values(?) on conflict do nothing"_s;
    for (const QString &key : keys)
        if (!m_database.execute(insert, {key}))
            return false;
    return true;
}

bool TemporaryKeys::fill(const QList<QPair<QString, QString>> &pairs)
{
    if (!make(u", 值 text"_s))
        return false;
    const QString insert = u"insert into "_s + table() + u" values(?,?) on conflict do nothing"_s;
    for (const auto &[key, value] : pairs)
        if (!m_database.execute(insert, {key, value}))
            return false;
    return true;
}

bool TemporaryKeys::fill(const QList<QStringList> &rows, int width)
{
    QString columns;
    QString insert = u"insert into "_s + table() + u" values(?"_s;
    // For width 3, `columns` becomes ", 值1 text, 值2 text" and the insert gets three placeholders,
    // one for each text of a row.
    for (int i = 1; i < width; ++i) {
        columns += u", 值"_s + QString::number(i) + u" text"_s;
        insert += u",?"_s;
    }
    insert += u") on conflict do nothing"_s;
    if (width < 1 || !make(columns))
        return false;
    for (const QStringList &row : rows)
        if (row.size() != width || !m_database.execute(insert, row))
            return false;
    return true;
}

} // namespace songtao
