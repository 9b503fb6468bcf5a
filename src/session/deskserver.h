#pragma once

#include <QString>

namespace songtao {

class Database;

// The server library a desk always opens, kept in the desk's own settings
// (QSettings of this user on this computer), never in the library: an
// address names a place seen from this computer, and a library restored or
// carried elsewhere must not drag it along. Never a password.
QString savedServerAddress();
// Keeps `address` for the next starts; refused (nothing kept) with the
// reason when it does not read as an address or carries a password.
QString saveServerAddress(const QString &address);
// The desk goes back to its own library file at the next start.
void forgetServerAddress();

// Why `address` cannot be used by a desk (it does not read as an address,
// or it carries a password), or nothing.
QString serverAddressRefusal(const QString &address);

// The address a start of the window uses: the one given on the command line
// wins over the desk's setting; empty means the library file.
QString startServerAddress(const QString &commandLineAddress);

// Connects to `address` as a start would and looks at the library there:
// nothing when it is ready to use, else what stood in the way.
QString tryServerAddress(const QString &address);

} // namespace songtao
