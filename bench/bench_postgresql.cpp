// The counter and the search on a library kept on a PostgreSQL server (a
// throwaway cluster on this machine), beside the same on the file in the
// same run: 100,000 books, 5,000 readers, 200,000 report rows; and the
// migration of that library file onto an empty server database and back.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "catalogue/booksearch.h"
#include "circulation/circulation.h"
#include "common/clock.h"
#include "maintenance/migration.h"
#include "session/session.h"
#include "store/librarycopy.h"
#include "support/testserver.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// A CirculationView that draws nothing. It only records, in rows, how many loan rows showLoans was
// last given, so the return step can check that exactly one loan went.
class NoView final : public CirculationView
{
public:
    void showAvailability(const QString &) override { }
    void showBorrower(const QString &) override { }
    void showLoans(const QString &, const QList<LoanRow> &shown) override { rows = shown.size(); }
    qsizetype rows = 0;
};

// A figure stays at -1 when its step was never reached, for example when set-up fails. beside()
// then gives no comparison note.
struct CounterFigures
{
    double lending = -1;
    double returning = -1;
    double keystroke = -1;
};

// Fills the library opened on the given session, whether a file or a server, and times three
// counter steps on it: a lending, a return and a title-search keystroke.
CounterFigures counterOn(Session &session, const BenchContext &context)
{
    CounterFigures figures;
    Database &database = session.database();
    // A non-empty text from openLibrary is a failure, so every figure stays at -1.
    if (!session.openLibrary().isEmpty())
        return figures;
    SyntheticLibrary library;
    // 1,000 of the 100,000 books carry the marked title, which is why the keystroke check below
    // expects exactly 1,000 hits.
    if (!library.addBooksWithMarkedTitles(database, 100000, 1000, u"琅琊"_s)
        || !library.addReaders(database, 5000) || !library.addReportRows(database, 198000, 100000)
        || !library.addLoans(database, 2000))
        return figures;
    BenchDialogs dialogs;
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(9, 0)));
    NoView view;
    Circulation circulation(database, dialogs, clock, view);
    // All lendings and returns go to the card of reader 4990.
    const QString card = SyntheticLibrary::cardNumber(4990);
    // nextBook is raised before use, so the runs lend books 99001, 99002 and so on, a different
    // book each run.
    int nextBook = 99000;
    QString lastLent;
    // The set-up lambda picks the book outside the timing. A run counts only while no dialog
    // notice has been raised.
    figures.lending = medianMs(
        context.runs, [&] { lastLent = SyntheticLibrary::bookNumber(++nextBook); },
        [&] {
            circulation.lend(card, lastLent);
            return dialogs.notices == 0;
        });
    // The untimed set-up shows the reader's loans, which fills view.rows. The timed step returns
    // the first shown loan and succeeds only if the list then holds one row fewer, e.g. 5 before
    // and 4 after.
    figures.returning = medianMs(
        context.runs, [&] { circulation.showReaderLoans(card); },
        [&] {
            const qsizetype before = view.rows;
            circulation.returnSelected(card, 0);
            return dialogs.notices == 0 && view.rows == before - 1;
        });
    SystemClock now;
    BookSearch search(database, now, dialogs);
    // One search runs untimed before the measurement, so whatever that first call costs stays out
    // of the median.
    search.titleSearch(u"琅琊"_s);
    figures.keystroke = medianMs(
        context.runs, [] {},
        [&] {
            const auto hits = search.titleSearch(u"琅琊"_s);
            // A run fails on an empty result or on any count other than the 1,000 marked titles.
            return hits && hits->size() == 1000;
        });
    return figures;
}

struct MigrationFigures
{
    double there = -1;
    double back = -1;
};

// Each run into a database of its own: a migration only fills an empty one.
MigrationFigures migrationOf(Database &file, test::TestServer &server, const BenchContext &context)
{
    MigrationFigures figures;
    // At most three runs, since each one migrates the whole library.
    const int runs = std::min(context.runs, 3);
    // Each set-up reopens target on a newly created server database. After the loop it holds the
    // last migrated one, which the copy back then reads.
    Database target;
    figures.there = medianMs(
        runs, [&] { target.openServer(server.address(server.createDatabase())); },
        [&] { return migrateToServer(file, target, false).result == MigrationResult::Migrated; });
    const QString copy = context.folder + u"/migrated.sdb"_s;
    figures.back = medianMs(
        runs, [&] { QFile::remove(copy); },
        [&] { return copyServerToFile(target, copy).result == CopyResult::Copied; });
    QFile::remove(copy);
    return figures;
}

// Returns an empty note when the server was not measured or the file time is not positive, which
// also keeps the division away from zero. Example: server 6 and file 2 give "file 2.00 ms,
// server/file 3.00".
QString beside(double server, double file)
{
    if (server < 0 || file <= 0)
        return {};
    return u"file %1 ms, server/file %2"_s.arg(file, 0, 'f', 2).arg(server / file, 0, 'f', 2);
}

// Without a running test server, a single -1 result carries the server's failure text.
std::vector<BenchResult> postgresqlCases(const BenchContext &context)
{
    test::TestServer &server = test::TestServer::instance();
    if (!server.running())
        return {{u"postgresql set-up: "_s + server.failure(), -1, 0, {}}};
    Session onFile(context.folder);
    const CounterFigures file = counterOn(onFile, context);
    // The migration reads the file library only after counterOn has filled it, and before the
    // session is closed.
    const MigrationFigures migration = migrationOf(onFile.database(), server, context);
    onFile.close();
    Session onServer;
    onServer.setServerAddress(server.createLibrary());
    const CounterFigures served = counterOn(onServer, context);
    // Each result holds a name, the median, a budget in ms and a note. The counter budgets are 30
    // and 16 ms, the migrations 20,000 ms.
    return {
        {u"server: lending (100k books, 5k readers, 200k report rows)"_s, served.lending, 30,
         beside(served.lending, file.lending)},
        {u"server: return"_s, served.returning, 30, beside(served.returning, file.returning)},
        {u"server: keystroke, 1,000 of 100,000 titles"_s, served.keystroke, 16,
         beside(served.keystroke, file.keystroke)},
        {u"migrate the file to the server (100k books, 5k readers, 200k report rows)"_s,
         migration.there, 20000, u"set-up, copy and row-for-row comparison"_s},
        {u"migrate the server library back to a new file"_s, migration.back, 20000,
         u"written, integrity-checked and compared row for row"_s},
    };
}

const Registration registration("postgresql", postgresqlCases);

} // namespace
} // namespace songtao::bench
