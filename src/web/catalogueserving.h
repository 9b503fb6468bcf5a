#pragma once

#include <QHostAddress>
#include <QString>

namespace songtao {

// How a desk serves the catalogue while its window runs, kept in the desk's
// own settings (this user on this computer), never in the library: another
// desk on the same library may serve, or not, on its own port.
struct CatalogueServing
{
    bool on = false;
    quint16 port = 8080;
    bool reachable = false; // from the school network, or this computer alone
};

CatalogueServing savedCatalogueServing();
void saveCatalogueServing(const CatalogueServing &serving);

// Where the server listens: every interface when the school network may
// reach it, the loopback address otherwise.
QHostAddress listenAddress(const CatalogueServing &serving);
// The address a browser elsewhere types: the first of this computer's
// network addresses (the loopback one when it has none or is not reachable).
QString browserAddress(const CatalogueServing &serving, quint16 port);

} // namespace songtao
