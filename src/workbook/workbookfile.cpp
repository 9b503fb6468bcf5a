#include "workbook/workbookfile.h"

#include "common/atomicfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace songtao {

QByteArray readWorkbookFile(const QString &path, WorkbookProblem *problem)
{
    WorkbookProblem ignored = WorkbookProblem::None;
    WorkbookProblem &why = problem != nullptr ? *problem : ignored;
    why = WorkbookProblem::None;
    if (path.isEmpty()) {
        why = WorkbookProblem::Missing;
        return {};
    }
    // Not blocking: a pipe would otherwise wait for a writer forever. The
    // descriptor is checked, not the name, so a file swapped for a pipe in
    // between is refused too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT || errno == ENOTDIR ? WorkbookProblem::Missing
                                                  : WorkbookProblem::Unreadable;
        return {};
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = WorkbookProblem::NotAFile;
        return {};
    }
    if (info.st_size > kLargestWorkbookFile) {
        ::close(fd);
        why = WorkbookProblem::TooLarge;
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = WorkbookProblem::Unreadable;
        return {};
    }
    // Read to its end but never past the cap, should it grow meanwhile. The
    // buffer starts at the size the file has (a read of the cap would take
    // 256 MB for every small workbook) and grows only for a growing file.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > kLargestWorkbookFile) {
                why = WorkbookProblem::TooLarge;
                return {};
            }
            bytes.resize(std::min<qsizetype>(filled * 2, kLargestWorkbookFile + 1));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            why = WorkbookProblem::Unreadable;
            return {};
        }
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    if (filled > kLargestWorkbookFile) {
        why = WorkbookProblem::TooLarge;
        return {};
    }
    bytes.truncate(filled);
    return bytes;
}

bool writeWorkbookFile(const QString &path, const QByteArray &bytes)
{
    return writeFileAtomically(path, bytes);
}

} // namespace songtao
