/*
 * Reads and writes a desk's serving choice in QSettings and derives from it where to listen and
 * what address to show. The reachable flag picks both the address to listen on and the address
 * shown, and an unreadable stored port keeps the default.
 */
#include "web/catalogueserving.h"

#include <QNetworkInterface>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {
const QString kOnKey = u"catalogue/serving"_s;
const QString kPortKey = u"catalogue/port"_s;
const QString kReachableKey = u"catalogue/reachable"_s;
} // namespace

CatalogueServing savedCatalogueServing()
{
    const QSettings settings;
    CatalogueServing serving;
    serving.on = settings.value(kOnKey, false).toBool();
    bool ok = false;
    // For example, "70000", "0" or text that is not a number leaves the struct's default of 8080.
    const uint port = settings.value(kPortKey, 8080).toUInt(&ok);
    // A port edited by hand into something else falls back to the default.
    if (ok && port > 0 && port <= 65535)
        serving.port = quint16(port);
    serving.reachable = settings.value(kReachableKey, false).toBool();
    return serving;
}

void saveCatalogueServing(const CatalogueServing &serving)
{
    QSettings settings;
    settings.setValue(kOnKey, serving.on);
    settings.setValue(kPortKey, serving.port);
    settings.setValue(kReachableKey, serving.reachable);
}

QHostAddress listenAddress(const CatalogueServing &serving)
{
    // Either the host is open to every IPv4 interface, or the server is reachable from this
    // computer only.
    return serving.reachable ? QHostAddress(QHostAddress::AnyIPv4)
                             : QHostAddress(QHostAddress::LocalHost);
}

QString browserAddress(const CatalogueServing &serving, quint16 port)
{
    QString host = u"127.0.0.1"_s;
    if (serving.reachable) {
        // The first non-loopback IPv4 address in interface enumeration order is used, and IPv6
        // addresses are skipped. With none found, the address stays 127.0.0.1.
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                host = address.toString();
                break;
            }
        }
    }
    return u"http://"_s + host + u':' + QString::number(port) + u'/';
}

} // namespace songtao
