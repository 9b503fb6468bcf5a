#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace songtao {

class Clock;
class Dialogs;
class Session;

enum class LibraryCondition {
    Ready, // sound, or not there yet (a new library is made)
    Busy, // another program holds it locked; the ordinary messages say so
    Faulty, // SQLite's check finds fault, yet all four tables read whole
    Damaged, // cannot be opened, is empty, lacks any of the four tables, or
             // its tables cannot be read whole
};

struct LibraryDiagnosis
{
    LibraryCondition condition = LibraryCondition::Ready;
    QStringList problems; // what was found, for the librarian
};

// Looks at the library file without changing it (a journal a crash left is
// rolled back, as every opening does).
LibraryDiagnosis diagnoseLibrary(const QString &databasePath);

// Gives the damaged file (and a journal beside it) a name that says so, in
// the same folder: 已损坏的数据库 + date-time text + .sdb, never taking the
// name of anything there. The new path, or the empty text when it could
// not be moved.
QString moveDamagedAside(const QString &databasePath, const QDateTime &moment);

struct StartOutcome
{
    QStringList messages; // the table check's own messages, still to show
    bool quit = false; // the librarian chose to quit
};

// Opens the library when the main window is set up. A damaged file gets one
// clear message with the choice to restore the newest backup that passes
// the check, to rescue what is readable into a new file, or to quit; the
// damaged file is moved aside for either of the first two, never
// overwritten, and left where it is on quitting. A file SQLite finds fault
// in whose four tables still read whole is backed up as it is and opened.
// An empty file, or one lacking any of the four tables, is damaged too:
// only a missing file starts a new library.
StartOutcome openLibraryAtStart(Session &session, Dialogs &dialogs, const Clock &clock);

} // namespace songtao
