// Stock-taking over 100,000 books and 200,000 report rows: 5,000 scans,
// each committed on its own, and the report, on an open sitting and read
// afresh from the file.
#include "benchmark.h"
#include "synthetic.h"

#include "common/clock.h"
#include "session/session.h"
#include "stocktake/stocktaking.h"
#include "store/stocktakescanstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

constexpr int kBooks = 100000;
constexpr int kScans = 5000;
constexpr int kLoans = 2000;

std::vector<BenchResult> stocktakeCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    if (!session.openLibrary().isEmpty())
        return {{u"stock-taking set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    if (!library.addBooks(database, kBooks) || !library.addReaders(database, 5000)
        || !library.addReportRows(database, 200000, kBooks) || !library.addLoans(database, kLoans))
        return {{u"stock-taking set-up"_s, -1, 0, {}}};

    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(9, 0)));
    std::vector<BenchResult> results;
    results.push_back({u"stock-taking: start over 100,000 books"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               Stocktaking stocktaking(database, clock);
                               const bool started = stocktaking.start({}) == StocktakeOutcome::Done;
                               return started && stocktaking.abandon() == StocktakeOutcome::Done;
                           }),
                       0,
                       {}});

    Stocktaking stocktaking(database, clock);
    if (stocktaking.start({}) != StocktakeOutcome::Done)
        return {{u"stock-taking start"_s, -1, 0, {}}};
    // Books spread over the catalogue, one code in fifty no book, a few
    // scanned twice: what a day on the shelves brings.
    int next = 0;
    QString code;
    const double scan = medianMs(
        kScans,
        [&] {
            ++next;
            code = next % 50 == 0
                ? u"X%1"_s.arg(next)
                : SyntheticLibrary::bookNumber(next % 97 == 0 ? next - 1 : next * 19 % kBooks + 1);
        },
        [&] {
            ScanOutcome outcome;
            return stocktaking.scan(code, outcome) == StocktakeOutcome::Done;
        });
    results.push_back(
        {u"stock-taking: one of 5,000 scans into 100,000 books, each committed"_s, scan, 10, {}});
    qsizetype lines = 0;
    results.push_back({u"stock-taking: report after 5,000 scans, open sitting"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               const std::optional<StocktakeReport> report = stocktaking.report();
                               lines = report ? report->lines.size() : 0;
                               return report && report->scans == kScans;
                           }),
                       1000, u"%1 lines"_s.arg(lines)});
    results.push_back(
        {u"stock-taking: report read afresh from the file (catalogue, loans, scans)"_s,
         medianMs(
             context.runs, [] {},
             [&] {
                 Stocktaking fresh(database, clock);
                 const std::optional<StocktakeReport> report = fresh.report();
                 return report && report->scans == kScans;
             }),
         1000,
         {}});
    // What a scan cannot go below on this disk: the same row written and
    // committed alone, without looking anything up (measured last, as these
    // rows join the stock-taking).
    const QString id = stocktaking.current() ? stocktaking.current()->id : QString();
    results.push_back(
        {u"stock-taking: floor, one scan row inserted and committed alone"_s,
         medianMs(
             200, [] {},
             [&] {
                 return StocktakeScansTable(database).insert(id, {u"X"_s, {}, u"未知条码"_s, {}});
             }),
         0, u"the commit's syncs to the disk"_s});

    // The books out that were found on the shelf go back in one finish, in
    // one write, as the counter would return them one by one.
    for (int i = 1; i <= kLoans; ++i) {
        ScanOutcome outcome;
        if (stocktaking.scan(SyntheticLibrary::bookNumber(i), outcome) != StocktakeOutcome::Done)
            return results;
    }
    QList<FoundLoan> returned;
    const double returning = medianMs(
        1, [] {},
        [&] {
            return stocktaking.returnFoundLoans(returned) == StocktakeOutcome::Done
                && returned.size() == kLoans;
        });
    results.push_back({u"stock-taking: finish returns 2,000 books found lent"_s, returning, 2000,
                       u"%1 returned"_s.arg(returned.size())});
    int marked = 0;
    if (stocktaking.finish(false, marked) != StocktakeOutcome::Done)
        return results;

    // A sitting with nothing scanned: every book on the shelves is missing.
    results.push_back({u"stock-taking: finish marking 100,000 missing books lost"_s,
                       medianMs(
                           context.runs,
                           [&] {
                               database.execute(u"delete from 图书状态"_s);
                               Stocktaking(database, clock).start({});
                           },
                           [&] {
                               Stocktaking sitting(database, clock);
                               return sitting.finish(true, marked) == StocktakeOutcome::Done
                                   && marked > 90000;
                           }),
                       2000, u"%1 marked lost"_s.arg(marked)});
    return results;
}

const Registration registration("stocktake", stocktakeCases);

} // namespace
} // namespace songtao::bench
