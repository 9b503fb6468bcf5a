/*
 * Keeps, per library file, a one-line mark of the file's identity and the time it was last found
 * sound, so that an unchanged file can skip the whole-file check. fileIdentity reads the header's
 * change counter through SQLite's own file handle and takes the stat fields of the path, refusing
 * a file that moved. A SoundnessMark names its mark file by a hash of the canonical path. vouches
 * compares the stored identity and the mark's age with the present, recordChecked stamps the
 * current time, recordKept carries the old time forward, and forget removes the mark.
 */
#include "store/soundnessmark.h"

#include "common/atomicfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

std::optional<QString> &folderOverride()
{
    // Unset until setFolder is called; an empty string set here turns marks off.
    static std::optional<QString> folder;
    return folder;
}

// The marks name the user's library files and their sizes: like the data
// folder, they are the owner's alone, whatever the umask.
bool makePrivateFolder(const QString &path)
{
    // The parent folders are made with default modes; only the last folder is made private below.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // EEXIST is accepted so an existing folder is reused; it is then checked to be a real
    // directory and not a link.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat existing = {};
    if (::lstat(name.constData(), &existing) != 0 || !S_ISDIR(existing.st_mode))
        return false;
    // The mode is narrowed only on a folder this user owns; a folder owned by anyone else is used
    // as found.
    if ((existing.st_mode & 077) != 0 && existing.st_uid == ::geteuid())
        ::chmod(name.constData(), existing.st_mode & 0700);
    return true;
}

qint64 nanoseconds(const timespec &time)
{
    // For example, 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

constexpr int kFieldCount = 7; // the identity's six, and the time of the check

} // namespace

std::optional<FileIdentity> fileIdentity(sqlite3 *connection, const QString &path)
{
    // The change counter is read through SQLite's own descriptor of the file.
    sqlite3_file *file = nullptr;
    if (connection == nullptr
        || sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK
        || file == nullptr || file->pMethods == nullptr)
        return std::nullopt;
    unsigned char counter[4] = {};
    // The change counter is the four bytes at offset 24 of the SQLite header, stored big-endian.
    if (file->pMethods->xRead(file, counter, sizeof counter, 24) != SQLITE_OK)
        return std::nullopt;
    // The rest is the path's: the same file only while SQLite finds it
    // unmoved and the path names one inode before and after that check.
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    { };
    struct stat again
    { };
    int moved = 1;
    // The second lstat catches a path switched to another inode while SQLite's moved check ran.
    if (::lstat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK
        || moved != 0 || ::lstat(name.constData(), &again) != 0 || again.st_dev != status.st_dev
        || again.st_ino != status.st_ino)
        return std::nullopt;
    // Counter bytes 00 00 01 02 give 258; the first byte is widened to qint64 so a byte of 0x80 or
    // more shifted left by 24 does not overflow int.
    return FileIdentity{qint64(status.st_dev),
                        qint64(status.st_ino),
                        qint64(status.st_size),
                        nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim),
                        (qint64(counter[0]) << 24) | (counter[1] << 16) | (counter[2] << 8)
                            | counter[3]};
}

void SoundnessMark::setFolder(const QString &folder)
{
    folderOverride() = folder;
}

QString SoundnessMark::folder()
{
    if (folderOverride())
        return *folderOverride();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + u"/songtao-library/checked"_s;
}

SoundnessMark::SoundnessMark(const QString &databasePath)
{
    const QString marks = folder();
    // canonicalFilePath is empty for a file that does not exist, which leaves marks off for this
    // object.
    const QString canonical = QFileInfo(databasePath).canonicalFilePath();
    if (marks.isEmpty() || canonical.isEmpty())
        return;
    // One mark per library file, named after its path.
    m_path = marks + u'/'
        + QString::fromLatin1(
                 QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool SoundnessMark::vouches(const FileIdentity &now) const
{
    const std::optional<Mark> mark = read();
    if (!mark || mark->identity != now)
        return false;
    const qint64 age = QDateTime::currentSecsSinceEpoch() - mark->checkedAt;
    // A clock set back makes the age negative, which is refused like an expired mark.
    return age >= 0 && age < kLifetimeSeconds;
}

void SoundnessMark::recordChecked(const FileIdentity &checked) const
{
    write({checked, QDateTime::currentSecsSinceEpoch()});
}

void SoundnessMark::recordKept(const FileIdentity &kept) const
{
    // Without an existing mark nothing is written, so commits alone never create a vouch.
    if (const std::optional<Mark> mark = read())
        write({kept, mark->checkedAt});
}

void SoundnessMark::forget() const
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

std::optional<SoundnessMark::Mark> SoundnessMark::read() const
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 256 bytes are read; any field count other than seven, or any field that is not a
    // number, reads as no mark.
    const QList<QByteArray> fields = file.read(256).trimmed().split(' ');
    if (fields.size() != kFieldCount)
        return std::nullopt;
    qint64 values[kFieldCount] = {};
    for (int i = 0; i < kFieldCount; ++i) {
        bool ok = false;
        values[i] = fields[i].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return Mark{{values[0], values[1], values[2], values[3], values[4], values[5]}, values[6]};
}

void SoundnessMark::write(const Mark &mark) const
{
    if (m_path.isEmpty() || !makePrivateFolder(QFileInfo(m_path).path()))
        return;
    const FileIdentity &id = mark.identity;
    const QByteArray text = QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' '
        + QByteArray::number(id.size) + ' ' + QByteArray::number(id.modifiedNs) + ' '
        + QByteArray::number(id.changedNs) + ' ' + QByteArray::number(id.changeCounter) + ' '
        + QByteArray::number(mark.checkedAt) + '\n';
    writeFileAtomically(m_path, text);
}

} // namespace songtao
