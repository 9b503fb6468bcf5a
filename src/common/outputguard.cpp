/*
 * Decides whether an output file may be written at a path. It refuses folders, devices and other
 * non-regular targets and link loops itself, then hands the path, with links followed, to one
 * process-wide guard callback that the library's owner sets and clears.
 */
#include "common/outputguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

LibraryFileGuard &currentGuard()
{
    // The guard is a function-local static built on first use; while it is empty, no library file
    // is refused.
    static LibraryFileGuard guard;
    return guard;
}

} // namespace

void setLibraryFileGuard(LibraryFileGuard guard)
{
    currentGuard() = std::move(guard);
}

void clearLibraryFileGuard()
{
    currentGuard() = nullptr;
}

QString resolvedOutputPath(const QString &path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (info.exists())
        return info.canonicalFilePath();
    // A dangling link names the file it would create.
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        // An empty link target, or a link naming itself, yields the empty text, which
        // outputRefusal reports as a loop.
        if (target.isEmpty() || target == info.absoluteFilePath())
            return {};
        return resolvedOutputPath(target);
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // When the folder does not exist either, its canonical path is empty and the unresolved
    // absolute path is returned.
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

QString outputRefusal(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat target = {};
    // stat follows links. A missing file fails with some other errno and is allowed through, since
    // the output will create it.
    if (::stat(name.constData(), &target) != 0) {
        if (errno == ELOOP)
            return u"无法写入：路径中的链接循环指向自身："_s + path;
    } else if (!S_ISREG(target.st_mode)) {
        return u"不是普通文件，不能写入："_s + path;
    }
    const QString resolved = resolvedOutputPath(path);
    if (resolved.isEmpty())
        return u"无法写入：路径中的链接循环指向自身："_s + path;
    // The guard only sees the resolved path, so a link to a library file is refused like the file
    // itself.
    if (const LibraryFileGuard &guard = currentGuard())
        return guard(resolved);
    return {};
}

} // namespace songtao
