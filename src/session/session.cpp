#include "session/session.h"

#include "common/outputguard.h"
#include "common/programfolder.h"
#include "session/libraryfiles.h"
#include "store/backupcopy.h"
#include "store/schema.h"
#include "store/server/serverconnection.h"
#include "store/server/serverschema.h"
#include "store/tablecheck.h"

namespace songtao {

Session::Session(QString dataFolder) : m_dataFolder(std::move(dataFolder))
{
    // Only the library's own file opens on the strength of its mark.
    m_database.rememberSoundness(true);
    // No export, list or PDF may be written over this library's files,
    // whichever page or command chose the name.
    setLibraryFileGuard([folder = m_dataFolder](const QString &resolvedPath) {
        return libraryFileRefusal(folder.isEmpty() ? programFolder() : folder, kDatabaseFileName,
                                  resolvedPath);
    });
}

Session::~Session()
{
    close();
}

QString Session::dataFolder() const
{
    return m_dataFolder.isEmpty() ? programFolder() : m_dataFolder;
}

QString Session::databasePath() const
{
    return dataFolder() + u'/' + kDatabaseFileName;
}

void Session::setServerAddress(const QString &address)
{
    m_serverAddress = address;
}

QString Session::location() const
{
    return onServer() ? ServerConnection::shownAddress(m_serverAddress) : databasePath();
}

QStringList Session::openLibrary()
{
    if (onServer()) {
        QString failure;
        if (!m_database.openServer(m_serverAddress, &failure))
            return {failure};
        return serverLibraryProblems(m_database);
    }
    // Copies a program killed half-way left beside the library go at the
    // next start.
    removeAbandonedCopies(dataFolder());
    return ensureLibraryTables(m_database, databasePath());
}

void Session::close()
{
    m_database.close();
}

} // namespace songtao
