/*
 * Reads and stores the school's name as one entry of the library's settings table, trimming blanks
 * at both ends on the way in and on the way out.
 */
#include "session/schoolname.h"

#include "store/settingstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kSchoolName = u"学校名称"_s;

} // namespace

QString readSchoolName(Database &database)
{
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    return values ? values->value(kSchoolName).trimmed() : QString();
}

bool saveSchoolName(Database &database, const QString &name)
{
    return SettingsTable(database).write(kSchoolName, name.trimmed());
}

} // namespace songtao
