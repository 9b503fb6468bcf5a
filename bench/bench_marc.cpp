// MARC records in and out: 100,000 CNMARC records imported (backup
// included) and 100,000 books exported, beside yaz-marcdump turning the same
// file into MARCXML.
#include "benchdialogs.h"
#include "benchmark.h"
#include "childprocess.h"
#include "synthetic.h"

#include "common/clock.h"
#include "session/session.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "transfer/marcexport.h"
#include "transfer/marcimport.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// The number of records in the delivery file, and the count both the import and the export must
// reach.
constexpr int kRecords = 100000;

// Writes the synthetic catalogue's first 100,000 books as a CNMARC file, then times importing it
// and exporting the books table. When yaz-marcdump is found, it also times that tool over the same
// file.
std::vector<BenchResult> marcCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(8, 0)));
    NoStatus status;
    if (!session.openLibrary().isEmpty())
        return {{u"marc set-up"_s, -1, 0, {}}};
    // The delivery: the synthetic catalogue's books as CNMARC records.
    SyntheticLibrary library;
    QList<QStringList> books;
    books.reserve(kRecords);
    // Rows 1 to kRecords are all held in memory before the file is written.
    for (int i = 1; i <= kRecords; ++i)
        books.append(library.bookRow(i));
    const QString delivery = context.folder + u"/delivery.mrc"_s;
    // The date written with the records comes from the manual clock, not the system clock.
    if (!writeMarcFile(delivery, books,
                       {MarcFormat::Cnmarc, false, MarcEncoding::Utf8, clock.now().date()})
             .done)
        return {{u"marc set-up"_s, -1, 0, {}}};

    std::vector<BenchResult> results;
    results.push_back({u"CNMARC import of 100,000 records, backup included"_s,
                       medianMs(
                           context.runs,
                           [&] {
                               // Each run starts from an empty books table, so the import brings
                               // in all 100,000 again. The clock moves one second so each included
                               // backup sees a new time.
                               database.deleteAllRows(kBookTable);
                               clock.advanceSeconds(1);
                           },
                           [&] {
                               // A run counts only when every record was imported.
                               return importMarc(session, dialogs, clock, delivery, {}, status,
                                                 LargeImport::Refuse)
                                          .imported
                                   == kRecords;
                           }),
                       3000,
                       {}});

    const QString exported = context.folder + u"/export.mrc"_s;
    results.push_back({u"CNMARC export of 100,000 books"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               // This runs after the last import, so the table holds the 100,000
                               // imported books. Each run writes to the same export file.
                               return exportMarc(database, exported,
                                                 {MarcFormat::Cnmarc, false, MarcEncoding::Utf8,
                                                  clock.now().date()})
                                          .written
                                   == kRecords;
                           }),
                       2000,
                       {}});

    // The peer: YAZ's own tool over the same file, ISO 2709 to MARCXML.
    const QString marcdump = findProgram(u"yaz-marcdump"_s);
    if (!marcdump.isEmpty()) {
        std::vector<double> times;
        // A run with a non-zero exit stops the loop. Times from earlier runs are still kept, and
        // when there are none the peer row is left out.
        for (int run = 0; run < context.runs; ++run) {
            // Output goes to marcdump.xml in the run's folder; only the wall time is used.
            const ChildRun child = runChild(marcdump, {u"-o"_s, u"marcxml"_s, delivery}, {}, {},
                                            context.folder + u"/marcdump.xml"_s);
            if (child.exitCode != 0)
                break;
            times.push_back(child.wallMs);
        }
        if (!times.empty())
            results.push_back({u"peer: yaz-marcdump, the same 100,000 records to MARCXML"_s,
                               median(times),
                               0,
                               {}});
    }
    return results;
}

const Registration registration("marc", marcCases);

} // namespace
} // namespace songtao::bench
