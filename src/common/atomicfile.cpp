#include "common/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Written with POSIX calls rather than QSaveFile: QSaveFile renames without
// syncing the file first (after a power cut the new name can point at an
// empty file) and never syncs the folder (the rename itself can be lost).
// Both syncs need the descriptors and names that QSaveFile keeps to itself,
// so the few steps are spelled out here, each one's failure undone on the
// spot.

namespace songtao {
namespace {

// Where the bytes really go: a symbolic link keeps pointing at the file it
// names, as it did when the old content was written through it.
QByteArray resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return QFile::encodeName(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? info.symLinkTarget() : canonical);
}

QByteArray folderOf(const QByteArray &absolutePath)
{
    const qsizetype slash = absolutePath.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : absolutePath.left(slash);
}

// A hidden name beside the target, so that the rename never crosses a file
// system and a leftover (after a crash) is not taken for a real file.
QByteArray temporaryName(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
}

constexpr mode_t modeFor(FileAccess access)
{
    switch (access) {
    case FileAccess::Shared:
        return 0666;
    case FileAccess::Private:
        return 0600;
    }
    return 0600;
}

// A temporary in use is held with an open-file lock on its first byte
// (SQLite's own locks sit a gigabyte further on and never meet it). Whoever
// holds it owns the file: a writer that finds a fresh file already held has
// lost it to a cleaner, and a cleaner deletes only what it could hold.
enum class Hold { Held, Taken, Unsupported };

Hold holdFile(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return Hold::Held;
    // A file system without such locks: nothing is ever taken for abandoned
    // on it, since no cleaner can hold anything either.
    return errno == EAGAIN || errno == EACCES ? Hold::Taken : Hold::Unsupported;
}

bool stillNamed(int fd, const QByteArray &name)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Makes and holds a new temporary beside `target`; its descriptor, or -1.
int openNewTemporary(const QByteArray &target, mode_t mode, QByteArray &name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(target);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // A cleaner may have opened, held, unlinked and let go of the new
        // file between our open and our hold: the hold then holds a file
        // that has no name, and the name is free for anyone. Ours only if
        // the name still leads to what we hold.
        if (holdFile(fd) != Hold::Taken && stillNamed(fd, name))
            return fd;
        ::close(fd); // a cleaner has it and deletes it
    }
    name.clear();
    return -1;
}

// Moves without ever replacing: 0, or the errno of the failure.
int moveToNewName(const QByteArray &from, const QByteArray &to)
{
    // renameat2 refuses an existing target in the same step as the move; a
    // file system without it gets a hard link, which refuses one too.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

QByteArray absoluteName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync folders says EINVAL; there is nothing
    // more to do on it.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

} // namespace

bool placeNewFile(const QString &finished, const QString &target, bool *nameTaken)
{
    const QByteArray to = absoluteName(target);
    const int failure = moveToNewName(absoluteName(finished), to);
    if (nameTaken != nullptr)
        *nameTaken = failure == EEXIST;
    return failure == 0 && syncFolder(folderOf(to));
}

QString placeUnderNewName(const QString &finished, const NewNames &names)
{
    const QByteArray from = absoluteName(finished);
    // Bounded, so that a name source that keeps giving a taken name cannot
    // hang the program.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = names();
        if (target.isEmpty())
            return {};
        const QByteArray to = absoluteName(target);
        const int failure = moveToNewName(from, to);
        if (failure == EEXIST)
            continue;
        if (failure != 0 || !syncFolder(folderOf(to)))
            return {};
        return target;
    }
    return {};
}

HeldTemporary::HeldTemporary(const QString &target, FileAccess access)
{
    QByteArray name;
    m_fd = openNewTemporary(absoluteName(target), modeFor(access), name);
    if (m_fd >= 0)
        m_path = QFile::decodeName(name);
}

HeldTemporary::~HeldTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void HeldTemporary::remove()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral("-journal"));
}

QStringList removeAbandonedTemporaries(const QString &folder, const QStringList &nameFilters)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(nameFilters, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList removed;
    for (const QString &name : names) {
        if (!name.startsWith(u'.') || !name.endsWith(QStringLiteral(".tmp")))
            continue;
        const QString path = dir.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat file = {};
        // Deleted while held: the writer it belonged to is gone, and a new
        // writer never takes a file it cannot hold.
        if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && holdFile(fd) == Hold::Held
            && ::unlink(encoded.constData()) == 0)
            removed << path;
        ::close(fd);
    }
    // SQLite's files beside a copy (its journal, a WAL and its index)
    // outlive it only when the copy was abandoned: SQLite makes them beside
    // a file that exists, and the copy is closed, and they are gone, before
    // it gets its name.
    for (const QString &name : names) {
        if (!name.startsWith(u'.'))
            continue;
        for (const QString &suffix :
             {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (!name.endsWith(QStringLiteral(".tmp") + suffix))
                continue;
            const QString path = dir.filePath(name);
            if (!QFileInfo::exists(path.chopped(suffix.size())) && QFile::remove(path))
                removed << path;
        }
    }
    return removed;
}

bool replaceWithFile(const QString &finished, const QString &target)
{
    const QByteArray from = QFile::encodeName(QFileInfo(finished).absoluteFilePath());
    const QByteArray to = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    struct stat existing = {};
    if (::stat(to.constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    return syncFolder(folderOf(to));
}

bool writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    return writeFileAtomically(path, bytes, FileAccess::Shared);
}

bool writeFileAtomically(const QString &path, QByteArrayView bytes, FileAccess access)
{
    AtomicFileWriter writer;
    return writer.open(path, access) && writer.write(bytes) && writer.commit();
}

AtomicFileWriter::~AtomicFileWriter()
{
    cancel();
}

bool AtomicFileWriter::open(const QString &path, FileAccess access)
{
    cancel();
    if (path.isEmpty())
        return false;
    const QByteArray target = resolvedTarget(path);

    // A file its owner made read-only stays as it is, as with QSaveFile;
    // the rename alone would replace it regardless.
    struct stat existing = {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || ::access(target.constData(), W_OK) != 0))
        return false;

    // 0666 less the umask, the mode a plain new file would get; or the
    // owner's alone.
    m_fd = openNewTemporary(target, modeFor(access), m_temporary);
    if (m_fd < 0)
        return false;
    // A replaced file keeps the permissions it had, unless it is to be
    // private now.
    if (exists && access == FileAccess::Shared && ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
        cancel();
        return false;
    }
    m_target = target;
    return true;
}

bool AtomicFileWriter::write(QByteArrayView chunk)
{
    if (!isOpen())
        return false;
    if (!writeAll(m_fd, chunk)) {
        cancel();
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!isOpen())
        return false;
    // The content must be on disk before the name points at it; the file
    // stays held until it has its name.
    const bool synced = ::fsync(m_fd) == 0;
    const bool renamed = synced && ::rename(m_temporary.constData(), m_target.constData()) == 0;
    ::close(m_fd);
    m_fd = -1;
    if (!renamed) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        m_target.clear();
        return false;
    }
    m_temporary.clear();
    const QByteArray folder = folderOf(m_target);
    m_target.clear();
    // Without this the rename may not survive a power cut.
    return syncFolder(folder);
}

QString AtomicFileWriter::commitUnderNewName(const NewNames &names)
{
    if (!isOpen())
        return {};
    const QString placed =
        ::fsync(m_fd) == 0 ? placeUnderNewName(QFile::decodeName(m_temporary), names) : QString();
    ::close(m_fd);
    m_fd = -1;
    if (placed.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_target.clear();
    return placed;
}

void AtomicFileWriter::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_target.clear();
}

} // namespace songtao
