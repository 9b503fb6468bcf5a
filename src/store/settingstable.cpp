/*
 * Reads and writes the name/value settings table: all gathers every row into a hash keyed by name,
 * and write replaces a name's row by a delete and then an insert, after making sure the table
 * exists.
 */
#include "store/settingstable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kNameColumn = u"名称"_s;
const QString kValueColumn = u"值"_s;

} // namespace

std::optional<QHash<QString, QString>> SettingsTable::all()
{
    QHash<QString, QString> values;
    const bool read = takeOwnTableRows(m_database, kSettingsTable, [&](const TableRows &row) {
        // A name stored in more than one row keeps the value of the row read last, since insert
        // overwrites.
        values.insert(row.value(0), row.value(1));
    });
    if (!read)
        return std::nullopt;
    return values;
}

bool SettingsTable::write(const QString &name, const QString &value)
{
    if (!ensureOwnTable(m_database, kSettingsTable))
        return false;
    static const QString remove =
        u"delete from "_s + kSettingsTable + u" where "_s + kNameColumn + u"=?"_s;
    static const QString insert = u"insert into "_s + kSettingsTable + u" values(?,?)"_s;
    // Deleting first keeps one row per name; the insert runs only if the delete succeeded.
    return m_database.execute(remove, {name}) && m_database.execute(insert, {name, value});
}

} // namespace songtao
