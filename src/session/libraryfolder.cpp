#include "session/libraryfolder.h"

#include "common/programfolder.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace songtao {

QString chooseLibraryFolder(const QString &programFolder, const QString &userDataFolder)
{
    // Without a home to put it in, the program's folder is the only place
    // left, as in earlier versions.
    if (userDataFolder.isEmpty()
        || (!programFolder.isEmpty()
            && QFileInfo(QDir(programFolder).filePath(kDatabaseFileName)).isFile()))
        return QDir::cleanPath(programFolder);
    return QDir::cleanPath(userDataFolder);
}

QString userDataFolder()
{
    // Named here rather than after the program file, so that a renamed copy,
    // or a tool without an application object, finds the same library.
    // Qt would put a user without HOME (a service started bare) under "/".
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME") && qEnvironmentVariableIsEmpty("HOME"))
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(folder + QStringLiteral("/songtao-library"));
}

bool makeLibraryFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    for (QString path = clean; !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
         path = QFileInfo(path).path()) {
        missing.prepend(path);
        if (path == QDir::rootPath())
            break;
    }
    for (const QString &path : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (missing.isEmpty() && clean == userDataFolder()) {
        const QByteArray name = QFile::encodeName(clean);
        struct stat existing = {};
        if (::stat(name.constData(), &existing) == 0 && S_ISDIR(existing.st_mode)
            && existing.st_uid == ::getuid() && (existing.st_mode & 077) != 0)
            ::chmod(name.constData(), existing.st_mode & 0700);
    }
    return QFileInfo(clean).isDir();
}

QString defaultLibraryFolder()
{
    return chooseLibraryFolder(programFolder(), userDataFolder());
}

} // namespace songtao
