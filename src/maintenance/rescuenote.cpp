#include "maintenance/rescuenote.h"

#include "store/settingstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kRescueNoteName = u"抢救说明"_s;

} // namespace

QString rescueNote(Database &database)
{
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    return values ? values->value(kRescueNoteName) : QString();
}

bool saveRescueNote(Database &database, const QString &note)
{
    return SettingsTable(database).write(kRescueNoteName, note);
}

bool dismissRescueNote(Database &database)
{
    // Only a file that holds a note is written to.
    return rescueNote(database).isEmpty() || saveRescueNote(database, {});
}

} // namespace songtao
