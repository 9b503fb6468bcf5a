#include "session/libraryfolder.h"

#include "common/programfolder.h"
#include "store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QString defaultLibraryFolder()
{
    return chooseLibraryFolder(programFolder(), userDataFolder());
}

} // namespace songtao
