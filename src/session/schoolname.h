#pragma once

#include <QString>

namespace songtao {

class Database;

// The school's name, printed on overdue notices and reader cards. Kept in the
// library's own settings so that it travels with the file; empty until saved.
QString readSchoolName(Database &database);
// Stores the name without blanks at its ends; the settings table is made by
// the first save.
bool saveSchoolName(Database &database, const QString &name);

} // namespace songtao
