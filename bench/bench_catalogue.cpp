// Book search, browsing, the reader list and the backup over a library of
// 100,000 books and 5,000 readers.
#include "benchdialogs.h"
#include "benchmark.h"
#include "keepingsink.h"
#include "synthetic.h"

#include "catalogue/booksearch.h"
#include "catalogue/titleindex.h"
#include "common/clock.h"
#include "maintenance/backups.h"
#include "readers/readerregister.h"
#include "session/session.h"
#include "store/schema.h"
#include "store/tablecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Builds a fresh library of 100,000 books, 1,000 of whose titles carry the marker text, and 5,000
// readers, then times each case. Any failure while setting up yields a single row with -1 in place
// of a time.
std::vector<BenchResult> catalogueCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    SystemClock clock;
    if (!session.openLibrary().isEmpty())
        return {{u"catalogue set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    if (!library.addBooksWithMarkedTitles(database, 100000, 1000, u"琅琊"_s)
        || !library.addReaders(database, 5000))
        return {{u"catalogue set-up"_s, -1, 0, {}}};

    BookSearch search(database, clock, dialogs);
    KeepingSink sink;
    std::vector<BenchResult> results;
    // Times one BookSearch::search call per run into the same KeepingSink. A run counts only when
    // the sink holds exactly the expected number of rows afterwards, so the check relies on each
    // search refilling the sink rather than adding to it.
    const auto searchCase = [&](const QString &name, SearchKind kind, const QString &text,
                                qsizetype expected, double budget) {
        const double ms = medianMs(
            context.runs, [] {},
            [&] {
                search.search(kind, text, u"500"_s, sink);
                return sink.rows.size() == expected;
            });
        results.push_back({name, ms, budget, {}});
    };
    // The marker text matches only the 1,000 marked titles. "%" matches every title, so the second
    // case lists all 100,000.
    searchCase(u"title search, 1,000 of 100,000 books"_s, SearchKind::Title, u"琅琊"_s, 1000, 150);
    searchCase(u"title search, 100,000 of 100,000 books"_s, SearchKind::Title, u"%"_s, 100000,
               2000);
    // With AllBooks and no text, the same "500" argument yields one page of 500 rows rather than
    // the whole catalogue.
    searchCase(u"browse a 500-row page"_s, SearchKind::AllBooks, {}, 500, 50);

    // The index read afresh, as after any write; then a keystroke's answer
    // and count alone, as the search page asks for it.
    std::shared_ptr<const TitleIndex> index;
    // Reads the whole index on each run. Assigning the new pointer releases the previous index
    // once nothing else holds it.
    results.push_back({u"title index: read 100,000 books"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               index = TitleIndex::read(database);
                               return index && index->size() == 100000;
                           }),
                       100,
                       {}});
    // Each keystroke case calls titleSearch once, untimed, so the index is already in memory; the
    // timed runs cover only the match and the count.
    const auto keystroke = [&](const QString &name, const QString &text, int expected,
                               double budget) {
        search.titleSearch(text); // the index read once, before timing
        results.push_back({name,
                           medianMs(
                               context.runs, [] {},
                               [&] {
                                   const auto hits = search.titleSearch(text);
                                   return hits && hits->size() == expected;
                               }),
                           budget,
                           {}});
    };
    keystroke(u"keystroke: 1,000 of 100,000 titles matched and counted"_s, u"琅琊"_s, 1000, 16);
    // Expects no hit, since no synthetic title holds the letter in either case. The run is
    // therefore a full pass over 100,000 titles with nothing kept.
    keystroke(u"keystroke: one letter, any case, of 100,000 titles"_s, u"q"_s, 0, 16);

    // 繁简通查 and 拼音首字母: their title forms are made by the first search
    // that uses them on a fresh index, then each keystroke compares them.
    const TitleOptions both{true, true};
    // The set-up reads a fresh index before every run, so each timed matchTitle builds the title
    // forms anew. This row's time is the cost of building them plus one match.
    results.push_back({u"title forms for both Chinese options, 100,000"_s,
                       medianMs(
                           context.runs, [&] { index = TitleIndex::read(database); },
                           [&] { return !index->matchTitle(u"琅琊"_s, both).empty(); }),
                       -1,
                       {}});
    // One untimed search with both options, so the forms already exist when the keystroke below is
    // timed.
    search.titleSearch(u"琅琊"_s, both);
    results.push_back({u"keystroke with both Chinese options, 100,000"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               // Only a lower bound is checked. The 1,000 marked titles must be
                               // among the hits, and other titles may also match under these
                               // options.
                               const auto hits = search.titleSearch(u"ly"_s, both);
                               return hits && hits->size() >= 1000;
                           }),
                       16,
                       {}});

    results.push_back({u"reader list of 5,000"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               // Reads every reader row; exactly 5,000 must come back.
                               const auto rows = readReaderList(database);
                               return rows && rows->size() == 5000;
                           }),
                       200,
                       {}});

    // Grow the file to about 50 MB for the backup.
    for (int round = 0; QFileInfo(session.databasePath()).size() < 50'000'000 && round < 10;
         ++round) {
        // Each round adds 100,000 report rows. Growth stops once the file reaches 50,000,000
        // bytes, after ten rounds, or at the first failed insert, so the backup may run on a
        // smaller file; its real size goes into the row name.
        if (!library.addReportRows(database, 100000, 100000))
            break;
    }
    // The backup has its own manual clock, moved one second before each run, so no two backups see
    // the same clock time.
    ManualClock backupClock(QDateTime(QDate(2016, 3, 21), QTime(8, 0)));
    const double backupMs = medianMs(
        context.runs, [&] { backupClock.advanceSeconds(1); },
        [&] { return backupDatabase(session, backupClock); });
    // The size is in whole megabytes by integer division: 52,400,000 bytes prints as 52.
    results.push_back(
        {u"backup of a %1 MB database"_s.arg(QFileInfo(session.databasePath()).size() / 1'000'000),
         backupMs,
         1000,
         {}});
    return results;
}

// A library of 1,000,000 books, made once and kept beside the benchmark
// program (about 6 s to make, 150 MB): each run copies it in.
bool millionBookLibrary(const QString &folder)
{
    // The library is built once beside the benchmark binary and reused by later runs, but only
    // when the "complete" marker exists.
    const QString keptFolder = QStringLiteral(BENCH_BINARY_DIR) + u"/million_books"_s;
    const QString done = keptFolder + u"/complete"_s;
    // Without the marker, the folder is wiped and rebuilt from nothing, so a library left
    // half-made by an interrupted build is never reused.
    if (!QFileInfo::exists(done)) {
        QDir(keptFolder).removeRecursively();
        QDir().mkpath(keptFolder);
        Session making(keptFolder);
        if (!making.openLibrary().isEmpty())
            return false;
        SyntheticLibrary library;
        if (!library.addBooksWithMarkedTitles(making.database(), 1000000, 1000, u"琅琊"_s))
            return false;
        // The library is closed before the marker is made. The marker is made only after every
        // book was added, and an empty file is enough because only its existence is checked.
        making.close();
        QFile marker(done);
        if (!marker.open(QIODevice::WriteOnly))
            return false;
    }
    const QString target = folder + u'/' + kDatabaseFileName;
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    return QFile::copy(keptFolder + u'/' + kDatabaseFileName, target);
}

// Works on a copy of the kept million-book library in the run's folder instead of building one.
std::vector<BenchResult> millionCases(const BenchContext &context)
{
    if (!millionBookLibrary(context.folder))
        return {{u"1,000,000 books: set-up"_s, -1, 0, {}}};
    Session session;
    if (!session.openLibrary().isEmpty())
        return {{u"1,000,000 books: set-up"_s, -1, 0, {}}};
    BenchDialogs dialogs;
    SystemClock clock;
    BookSearch search(session.database(), clock, dialogs);
    std::vector<BenchResult> results;
    std::shared_ptr<const TitleIndex> index;
    // The index read gets at most three runs, whatever context.runs asks for.
    const double readMs = medianMs(
        std::min(context.runs, 3), [] {},
        [&] {
            index = TitleIndex::read(session.database());
            return index && index->size() == 1000000;
        });
    results.push_back({u"title index: read 1,000,000 books"_s, readMs, 0, {}});
    // A warm-up search, so the keystroke below finds the index already read.
    search.titleSearch(u"琅琊"_s);
    results.push_back({u"keystroke: 1,000 of 1,000,000 titles matched and counted"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               const auto hits = search.titleSearch(u"琅琊"_s);
                               return hits && hits->size() == 1000;
                           }),
                       50,
                       {}});
    KeepingSink sink;
    results.push_back({u"title search, 1,000 of 1,000,000 books"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               search.search(SearchKind::Title, u"琅琊"_s, u"500"_s, sink);
                               return sink.rows.size() == 1000;
                           }),
                       50,
                       {}});
    return results;
}

// Both functions sit in an anonymous namespace, so this millionCases and the one of the same name
// in bench_million.cpp do not clash at link time.
const Registration registration("catalogue", catalogueCases);
const Registration millionRegistration("million", millionCases);

} // namespace
} // namespace songtao::bench
