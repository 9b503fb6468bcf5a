// Data store: creating the tables and filling the catalogue.
#include "benchmark.h"
#include "synthetic.h"

#include "store/database.h"
#include "store/tablecheck.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

std::vector<BenchResult> storeCases(const BenchContext &context)
{
    const QString path = context.folder + u"/inserts.sdb"_s;
    // Three runs, deleting the file before each, so every run creates the tables in a new file and
    // inserts all 100,000 books into empty tables.
    const double ms = medianMs(
        3, [&] { QFile::remove(path); },
        [&] {
            Database database;
            // A non-empty text from the table check is a failure and fails the run.
            if (!ensureLibraryTables(database, path).isEmpty())
                return false;
            SyntheticLibrary library;
            return library.addBooks(database, 100000);
        });
    return {{u"table check + 100,000 book inserts"_s, ms, 0, {}}};
}

const Registration registration("store", storeCases);

} // namespace
} // namespace songtao::bench
