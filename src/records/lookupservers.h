#pragma once

#include "records/isbnlookup.h"

#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// The catalogue servers the librarian has set up for look-ups by ISBN,
// kept in the library's own settings so that every desk of the library asks
// the same ones; none until first saved, and for every earlier file.
// Nothing when the settings cannot be read.
std::optional<QList<LookupServer>> readLookupServers(Database &database);

// Stores the list in one transaction, replacing the one before; the
// settings table is made by the first save.
bool saveLookupServers(Database &database, const QList<LookupServer> &servers);

// Why a server cannot be asked as given (a target that is no
// "tcp:host:port/database", a record syntax other than usmarc or unimarc),
// or empty.
QString lookupServerRefusal(const LookupServer &server);

// The character set as the settings, the dialog and the command line name
// it ("", "utf-8", "gb18030"), and back; nothing for another name.
QString encodingName(MarcEncoding encoding);
std::optional<MarcEncoding> encodingNamed(const QString &name);

} // namespace songtao
