#include "session/session.h"

#include "common/programfolder.h"
#include "store/schema.h"
#include "store/tablecheck.h"

namespace songtao {

Session::Session(QString dataFolder) : m_dataFolder(std::move(dataFolder))
{ }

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

QStringList Session::openLibrary()
{
    return ensureLibraryTables(m_database, databasePath());
}

void Session::close()
{
    m_database.close();
}

} // namespace songtao
