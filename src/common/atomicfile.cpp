#include "common/atomicfile.h"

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

bool placeNewFile(const QString &finished, const QString &target)
{
    const QByteArray from = QFile::encodeName(QFileInfo(finished).absoluteFilePath());
    const QByteArray to = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    // renameat2 refuses an existing target in the same step as the move; a
    // file system without it gets a hard link, which refuses one too.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        if (::link(from.constData(), to.constData()) != 0)
            return false;
        ::unlink(from.constData());
    }
    return syncFolder(folderOf(to));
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
    AtomicFileWriter writer;
    return writer.open(path) && writer.write(bytes) && writer.commit();
}

AtomicFileWriter::~AtomicFileWriter()
{
    cancel();
}

bool AtomicFileWriter::open(const QString &path)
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

    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary = temporaryName(target);
        // 0666 less the umask, the mode a plain new file would get.
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_temporary.clear();
        return false;
    }
    // The replaced file keeps the permissions it had.
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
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
    // The content must be on disk before the name points at it.
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || ::rename(m_temporary.constData(), m_target.constData()) != 0) {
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
