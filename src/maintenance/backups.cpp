#include "maintenance/backups.h"

#include "common/atomicfile.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "session/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Byte for byte, through the atomic writer: the destination is replaced
// only once the copy is complete and on disk.
bool copyWhole(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    AtomicFileWriter target;
    if (!target.open(to))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(buffer.data(), kChunk);
        if (read < 0)
            return false; // the writer cancels when it goes
        if (read == 0)
            break;
        if (!target.write(QByteArrayView(buffer.constData(), read)))
            return false;
    }
    return target.commit();
}

} // namespace

QString backupFileName(const QDateTime &moment)
{
    return u"数据库"_s + dateTimeText(moment) + u".sdb"_s;
}

QString makeBackup(const Session &session, const Clock &clock)
{
    const QString source = session.databasePath();
    const QString backup = session.dataFolder() + u'/' + backupFileName(clock.now());
    if (!copyWhole(source, backup))
        return {};
    const QFileInfo copied(backup);
    if (!copied.isFile() || copied.size() != QFileInfo(source).size())
        return {};
    return backup;
}

bool backupDatabase(const Session &session, const Clock &clock)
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
