#include "session/libraryfolder.h"

#include "common/programfolder.h"
#include "store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace songtao {

QString chooseLibraryFolder(const QString &programFolder, const QString &userDataFolder)
{
    if (!programFolder.isEmpty()
        && QFileInfo(QDir(programFolder).filePath(kDatabaseFileName)).isFile())
        return QDir::cleanPath(programFolder);
    return QDir::cleanPath(userDataFolder);
}

QString userDataFolder()
{
    // Named here rather than after the program file, so that a renamed copy,
    // or a tool without an application object, finds the same library.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(folder + QStringLiteral("/songtao-library"));
}

QString defaultLibraryFolder()
{
    return chooseLibraryFolder(programFolder(), userDataFolder());
}

} // namespace songtao
