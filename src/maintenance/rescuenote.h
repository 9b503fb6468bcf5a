#pragma once

#include <QString>

namespace songtao {

class Database;

// A library rescued from a damaged file says so until the librarian has
// looked: the note is kept in the rescued file itself (系统设置), so that it
// is still shown after a restart and goes away with a restore.
QString rescueNote(Database &database);
bool saveRescueNote(Database &database, const QString &note);
// The librarian has seen it.
bool dismissRescueNote(Database &database);

} // namespace songtao
