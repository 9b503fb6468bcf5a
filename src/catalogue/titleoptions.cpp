/*
 * Stores each of the two title-search options as "1" or "0" under its own name in the library's
 * settings table, and reads them back.
 */
#include "catalogue/titleoptions.h"

#include "store/database.h"
#include "store/settingstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kAcrossScriptsName = u"书名搜索_繁简通查"_s;
const QString kInitialsName = u"书名搜索_拼音首字母"_s;

} // namespace

TitleOptions readTitleOptions(Database &database)
{
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    if (!values)
        return {};
    // A missing setting, or any value other than "1", reads as off; if the settings cannot be
    // read, both options are off.
    return {values->value(kAcrossScriptsName) == u"1"_s, values->value(kInitialsName) == u"1"_s};
}

bool saveTitleOptions(Database &database, TitleOptions options)
{
    // Both writes share one transaction, and any failed write or commit rolls back, so one option
    // never changes without the other.
    if (!database.beginTransaction())
        return false;
    SettingsTable settings(database);
    const bool written = settings.write(kAcrossScriptsName, options.acrossScripts ? u"1"_s : u"0"_s)
        && settings.write(kInitialsName, options.initials ? u"1"_s : u"0"_s);
    if (written && database.commitTransaction())
        return true;
    database.rollbackTransaction();
    return false;
}

} // namespace songtao
