#pragma once

#include "catalogue/titleindex.h"

namespace songtao {

class Database;

// The title search's Chinese-aware options as the librarian last left them,
// kept in the library's own settings; both off until first changed, and
// for every file of an earlier version.
TitleOptions readTitleOptions(Database &database);
// Stores both options in one transaction; the settings table is made by
// the first save.
bool saveTitleOptions(Database &database, TitleOptions options);

} // namespace songtao
