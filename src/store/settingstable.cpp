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
    if (!m_database.tableExists(kSettingsTable))
        return values;
    static const QString statement = u"select * from "_s + kSettingsTable + u" order by rowid"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {kNameColumn, kValueColumn});
    if (!rows)
        return std::nullopt;
    while (rows->next())
        values.insert(rows->value(0), rows->value(1));
    return values;
}

bool SettingsTable::write(const QString &name, const QString &value)
{
    if (!ensureOwnTable(m_database, kSettingsTable))
        return false;
    static const QString remove =
        u"delete from "_s + kSettingsTable + u" where "_s + kNameColumn + u"=?"_s;
    static const QString insert = u"insert into "_s + kSettingsTable + u" values(?,?)"_s;
    return m_database.execute(remove, {name}) && m_database.execute(insert, {name, value});
}

} // namespace songtao
