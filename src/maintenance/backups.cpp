#include "maintenance/backups.h"

#include "common/clock.h"
#include "common/datetimetext.h"
#include "session/session.h"
#include "store/backupcopy.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// A name of its own: a second backup within the same second (a clearing
// and an import in a row) must never replace the first.
QString freeBackupPath(const QString &folder, const QDateTime &moment)
{
    const QString name = backupFileName(moment);
    QString path = folder + u'/' + name;
    const QString stem = name.chopped(4); // without ".sdb"
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + u'/' + stem + u'-' + QString::number(n) + u".sdb"_s;
    return path;
}

} // namespace

QString backupFileName(const QDateTime &moment)
{
    return u"数据库"_s + dateTimeText(moment) + u".sdb"_s;
}

QString makeBackup(Session &session, const Clock &clock)
{
    // The copy is SQLite's own, from the library as it is open; a library
    // not open (the window set-up failed) is opened just for it, which also
    // rolls back a journal a crash left behind.
    Database direct;
    Database &source = session.database().isOpen() ? session.database() : direct;
    if (!source.isOpen() && !direct.open(session.databasePath(), false))
        return {};
    const QString path = freeBackupPath(session.dataFolder(), clock.now());
    return copyLibrary(source, path) ? path : QString();
}

bool backupDatabase(Session &session, const Clock &clock)
{
    return !makeBackup(session, clock).isEmpty();
}

QStringList listBackups(const QString &folder)
{
    const QStringList names =
        QDir(folder).entryList({u"数据库*年*月*日*.sdb"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << folder + u'/' + name;
    return paths;
}

} // namespace songtao
