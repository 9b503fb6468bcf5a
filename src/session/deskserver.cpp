#include "session/deskserver.h"

#include "store/database.h"
#include "store/server/serverconnection.h"
#include "store/server/serverschema.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kAddressKey = QStringLiteral("library/serverAddress");

} // namespace

QString savedServerAddress()
{
    // A settings file edited by hand may hold a password all the same: the
    // start refuses it with its reason rather than opening the file instead.
    return QSettings().value(kAddressKey).toString().trimmed();
}

QString saveServerAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (QString refusal = ServerConnection::addressRefusal(trimmed); !refusal.isEmpty())
        return refusal;
    QSettings settings;
    settings.setValue(kAddressKey, trimmed);
    settings.sync();
    // status() is no guide here: it reported an access error for settings
    // files it had just written. A file that is there and writable is.
    if (!QFileInfo(settings.fileName()).isWritable())
        return u"无法保存本机设置："_s + settings.fileName();
    return {};
}

void forgetServerAddress()
{
    QSettings settings;
    settings.remove(kAddressKey);
    settings.sync();
}

QString serverAddressRefusal(const QString &address)
{
    return ServerConnection::addressRefusal(address.trimmed());
}

QString startServerAddress(const QString &commandLineAddress)
{
    return commandLineAddress.isEmpty() ? savedServerAddress() : commandLineAddress;
}

QString tryServerAddress(const QString &address)
{
    if (QString refusal = ServerConnection::addressRefusal(address.trimmed()); !refusal.isEmpty())
        return refusal;
    Database probe;
    QString failure;
    if (!probe.openServer(address.trimmed(), &failure))
        return failure;
    return serverLibraryProblems(probe).join(u'\n');
}

} // namespace songtao
