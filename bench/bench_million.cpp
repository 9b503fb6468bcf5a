// A library of 1,000,000 books: what one small command costs from start to
// end, and one stock-taking scan, where every book is a row to step over.
#include "benchmark.h"
#include "childprocess.h"
#include "synthetic.h"

#include "common/clock.h"
#include "session/session.h"
#include "stocktake/stocktaking.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

constexpr int kBooks = 1000000;

// Builds a million-book library with 5,000 readers, times lend and return as whole child
// processes, then times single stock-taking scans within this process.
std::vector<BenchResult> millionCases(const BenchContext &context)
{
    std::vector<BenchResult> results;
    {
        // The session sits in its own block, so it is gone before the child processes open the
        // folder.
        Session session(context.folder);
        SyntheticLibrary library;
        if (!session.openLibrary().isEmpty() || !library.addBooks(session.database(), kBooks)
            || !library.addReaders(session.database(), 5000))
            return {{u"1,000,000 books set-up"_s, -1, 0, {}}};
    }

    const QString program =
        QFileInfo(QCoreApplication::applicationDirPath() + u"/../songtao-library"_s)
            .absoluteFilePath();
    // Lent and returned in turn, so every run does the same work.
    for (const QString &command : {u"lend"_s, u"return"_s}) {
        const QString name =
            u"command line: "_s + command + u" on 1,000,000 books, whole process"_s;
        std::vector<double> times;
        for (int i = 0; i < context.runs; ++i) {
            // Run i uses card i+1 and book kBooks - i, so run 0 lends book 1,000,000 to card 1.
            // Each run lends and then returns, and only the named command is timed, so the library
            // is back as it was after every run.
            const QString card = SyntheticLibrary::cardNumber(i + 1);
            const QString book = SyntheticLibrary::bookNumber(kBooks - i);
            const ChildRun lent =
                runChild(program, {u"--data"_s, context.folder, u"lend"_s, card, book},
                         {u"ASAN_OPTIONS=verify_asan_link_order=0"_s});
            const ChildRun back =
                runChild(program, {u"--data"_s, context.folder, u"return"_s, card, book},
                         {u"ASAN_OPTIONS=verify_asan_link_order=0"_s});
            // Any failed or unstarted child empties the times, so the row reports -1 rather than a
            // median of some runs.
            if (!lent.started || lent.exitCode != 0 || !back.started || back.exitCode != 0) {
                times.clear();
                break;
            }
            times.push_back(command == u"lend"_s ? lent.wallMs : back.wallMs);
        }
        results.push_back({name, times.empty() ? -1 : median(times), 300, {}});
    }

    Session session(context.folder);
    // If the library does not reopen, or stock-taking does not start, the rows gathered so far are
    // returned without the scan case.
    if (!session.openLibrary().isEmpty())
        return results;
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(9, 0)));
    Stocktaking stocktaking(session.database(), clock);
    if (stocktaking.start({}) != StocktakeOutcome::Done)
        return results;
    int next = 0;
    QString code;
    // Runs 1,000 times whatever context.runs is. The set-up picks book next*997 mod 1,000,000 + 1,
    // so run 1 scans book 998 and run 2 scans book 1,995. Because 997 shares no factor with
    // 1,000,000, all 1,000 codes differ.
    results.push_back(
        {u"stock-taking: one scan into 1,000,000 books, committed"_s,
         medianMs(
             1000, [&] { code = SyntheticLibrary::bookNumber(++next * 997 % kBooks + 1); },
             [&] {
                 ScanOutcome outcome;
                 // A run counts only if the scan ends Done; what the outcome holds is not checked.
                 return stocktaking.scan(code, outcome) == StocktakeOutcome::Done;
             }),
         2,
         {}});
    return results;
}

const Registration registration("million", millionCases);

} // namespace
} // namespace songtao::bench
