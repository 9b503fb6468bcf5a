#include "maintenance/backups.h"

#include "common/clock.h"
#include "common/datetimetext.h"
#include "session/libraryfolder.h"
#include "session/session.h"
#include "store/backupcopy.h"
#include "store/database.h"
#include "store/settingstable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kKeptBackupsName = u"保留备份份数"_s;

// The number a name gives its backup within its second: 1 for the plain
// name, n for "-n"; 0 for a name of another second.
int ofTheSecond(const QString &name, const QString &stem)
{
    if (name == stem + u".sdb"_s)
        return 1;
    if (!name.startsWith(stem + u'-') || !name.endsWith(u".sdb"_s))
        return 0;
    bool isNumber = false;
    const int n = QStringView(name).sliced(stem.size() + 1).chopped(4).toInt(&isNumber);
    return isNumber && n >= 2 ? n : 0;
}

} // namespace

QString nextBackupPath(const QString &folder, const QDateTime &moment)
{
    // After the last of its second rather than in the first gap: a gap is a
    // pruned backup's name, and a new backup under it would sort before the
    // older ones of its second and be the next to go.
    const QString stem = backupFileName(moment).chopped(4); // without ".sdb"
    int last = 0;
    const QStringList names = QDir(folder).entryList(
        {stem + u".sdb"_s, stem + u"-*.sdb"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        last = std::max(last, ofTheSecond(name, stem));
    if (last == 0)
        return folder + u'/' + stem + u".sdb"_s;
    return folder + u'/' + stem + u'-' + QString::number(last + 1) + u".sdb"_s;
}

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
    if (!source.isOpen()
        && !(session.onServer() ? direct.openServer(session.serverAddress())
                                : direct.open(session.databasePath(), false)))
        return {};
    const QString folder = session.dataFolder();
    // A desk on a server library keeps its backups where its file would be;
    // nothing may have made that folder yet.
    if (session.onServer() && !makeLibraryFolder(folder))
        return {};
    // Copies a killed program left half-made would stay forever otherwise.
    removeAbandonedCopies(folder);
    const QDateTime moment = clock.now();
    // Another program may back up within the same second: the name is taken
    // when the copy is placed, the next one tried if it lost the race.
    const QString path =
        copyLibraryUnderNewName(source, [&] { return nextBackupPath(folder, moment); });
    if (path.isEmpty())
        return {};
    pruneBackups(folder, readKeptBackups(source), path);
    return path;
}

bool backupDatabase(Session &session, const Clock &clock)
{
    return !makeBackup(session, clock).isEmpty();
}

BackupMoment backupMoment(const QString &path)
{
    const QFileInfo file(path);
    QString moment = file.completeBaseName();
    moment.remove(0, qsizetype(u"数据库"_s.size()));
    static const QRegularExpression sameSecond(u"-(\\d+)$"_s);
    const QRegularExpressionMatch later = sameSecond.match(moment);
    int ofTheSecond = 1;
    if (later.hasMatch()) {
        ofTheSecond = later.captured(1).toInt();
        moment.chop(later.capturedLength());
    }
    const QDateTime named = parseDateTimeText(moment);
    return {named != invalidDateTime() ? named : file.lastModified(), ofTheSecond};
}

QStringList listBackups(const QString &folder)
{
    const QStringList names =
        QDir(folder).entryList({u"数据库*年*月*日*.sdb"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    struct Listed
    {
        QString path;
        BackupMoment moment;
    };
    QList<Listed> listed;
    listed.reserve(names.size());
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        listed.append({path, backupMoment(path)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        return a.moment.time != b.moment.time ? a.moment.time > b.moment.time
                                              : a.moment.ofTheSecond > b.moment.ofTheSecond;
    });
    QStringList paths;
    paths.reserve(listed.size());
    for (const Listed &backup : listed)
        paths << backup.path;
    return paths;
}

int readKeptBackups(Database &database)
{
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    bool ok = false;
    const int count = values ? values->value(kKeptBackupsName).toInt(&ok) : 0;
    // A value changed by hand in the file keeps every backup rather than
    // deleting any by mistake.
    return ok && count > 0 && count <= kMaxKeptBackups ? count : 0;
}

bool saveKeptBackups(Database &database, int count)
{
    if (count < 0 || count > kMaxKeptBackups)
        return false;
    return SettingsTable(database).write(kKeptBackupsName, QString::number(count));
}

QStringList pruneBackups(const QString &folder, int keep, const QString &spare)
{
    if (keep <= 0)
        return {};
    QStringList deleted;
    const QStringList backups = listBackups(folder);
    for (qsizetype i = keep; i < backups.size(); ++i) {
        if (QFileInfo(backups[i]) == QFileInfo(spare))
            continue;
        if (QFile::remove(backups[i]))
            deleted << backups[i];
    }
    return deleted;
}

} // namespace songtao
