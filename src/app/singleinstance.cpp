#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// How long a second start keeps trying to reach a first one that is still
// starting up (it holds the lock before it listens).
constexpr int kReachTimeoutMs = 3000;

QString canonicalDatabasePath(const QString &databasePath)
{
    const QFileInfo database(databasePath);
    // The file itself may not exist yet; its folder is made before the window
    // starts, and symbolic links in it lead to the same library.
    const QString folder = QFileInfo(database.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? database.absolutePath() : folder) + u'/' + database.fileName();
}

} // namespace

SingleInstance::SingleInstance(QString key, QObject *parent)
    : QObject(parent), m_key(std::move(key))
{ }

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::keyFor(const QString &databasePath)
{
    const QByteArray hash = QCryptographicHash::hash(canonicalDatabasePath(databasePath).toUtf8(),
                                                     QCryptographicHash::Sha256);
    return u"songtao-library-"_s + QString::fromLatin1(hash.toHex().left(24));
}

QString SingleInstance::keyForServer(const QString &shownAddress)
{
    const QString named = u"server:"_s + shownAddress;
    const QByteArray hash = QCryptographicHash::hash(named.toUtf8(), QCryptographicHash::Sha256);
    return u"songtao-library-"_s + QString::fromLatin1(hash.toHex().left(24));
}

bool SingleInstance::claim()
{
    // The lock decides who is first even when two starts race; the kernel
    // knows whether its holder still runs, so a window that crashed leaves
    // nothing that blocks the next start.
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + u".lock"_s));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        // When the running window cannot be reached, a second window is
        // better than none.
        return !askRunningInstance();
    }

    // A socket left by a window that ended without closing it is stale.
    QLocalServer::removeServer(m_key);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            Q_EMIT activationRequested();
        }
    });
    m_server.listen(m_key);
    return true;
}

void SingleInstance::release()
{
    m_server.close();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool SingleInstance::askRunningInstance()
{
    const QDeadlineTimer deadline(kReachTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (socket.waitForConnected(500)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace songtao
