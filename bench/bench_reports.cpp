// Reading statistics and the overdue list over 5,000 readers and 200,000
// report rows spread over four years, and 3,000 loans.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "common/clock.h"
#include "common/datetimetext.h"
#include "reports/overdue.h"
#include "reports/readingstats.h"
#include "reports/statspage.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "store/database.h"
#include "store/readerrecord.h"
#include "store/readerstable.h"

#include <QDateEdit>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <ctime>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// The process's processor time, in milliseconds: on a shared machine it
// shows what the work itself costs beside the wall-clock median.
double cpuMs()
{
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of every thread of the process. Example:
    // tv_sec 2 and tv_nsec 500,000,000 give 2,500 ms.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times `work` like medianMs() and notes the median processor time of the
// same runs.
BenchResult timed(const QString &name, int runs, double budget, const std::function<bool()> &work,
                  const QString &note = {})
{
    // Each run of work pushes one processor time, read just before and just after the work.
    std::vector<double> cpu;
    const double wall = medianMs(
        runs, [] {},
        [&] {
            const double start = cpuMs();
            const bool done = work();
            cpu.push_back(cpuMs() - start);
            return done;
        });
    // The median is the element at size/2 after sorting, so with an even count it is the upper
    // middle value: four runs give index 2.
    std::sort(cpu.begin(), cpu.end());
    const QString cpuNote =
        u"processor %1 ms"_s.arg(cpu.empty() ? 0.0 : cpu[cpu.size() / 2], 0, 'f', 1);
    // A caller's note comes first, joined to the processor note with "; ".
    return {name, wall, budget, note.isEmpty() ? cpuNote : note + u"; "_s + cpuNote};
}

// Lendings as a school makes them: borrowers are the registered readers
// and 500 pupils who have left, each book keeps its title, four years of
// days.
bool addLendingsOfReaders(Database &database, SyntheticLibrary &library, int count, int bookCount)
{
    // Each reader's borrower text is the class name and the name, separated by a space.
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    if (!readers)
        return false;
    QStringList borrowers;
    for (const ReaderRecord &reader : *readers)
        borrowers << reader.className + u' ' + reader.name;
    for (int i = 0; i < 500; ++i)
        borrowers << library.className() + u' ' + library.personName();
    // One title per book index, so every row for a given book repeats the same title.
    QStringList titles;
    for (int i = 0; i < bookCount; ++i)
        titles << library.title();
    // The fixed seed makes the same rows on every run of the benchmark.
    std::mt19937 random(20161221);
    std::uniform_int_distribution<int> who(0, int(borrowers.size()) - 1);
    std::uniform_int_distribution<int> book(0, bookCount - 1);
    // Days 0 to 1460 inclusive from 2014-01-01, so the last possible lending is 2017-12-31.
    std::uniform_int_distribution<int> day(0, 4 * 365);
    if (!database.beginTransaction())
        return false;
    for (int i = 0; i < count; ++i) {
        const int b = book(random);
        const QDate lent = QDate(2014, 1, 1).addDays(day(random));
        // Each row holds six values in this order: the year of lending, the book number (b + 1, as
        // b counts from 0), its title, a borrower, the lending date, and the date five days later.
        if (!database.execute(u"insert into 借阅报表 values(?,?,?,?,?,?)"_s,
                              {QString::number(lent.year()), SyntheticLibrary::bookNumber(b + 1),
                               titles[b], borrowers[who(random)], dateText(lent),
                               dateText(lent.addDays(5))})) {
            // The first failed insert undoes every row written so far.
            database.rollbackTransaction();
            return false;
        }
    }
    return database.commitTransaction();
}

std::vector<BenchResult> reportCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(10, 0)));
    PageContext pages{session, dialogs, clock};
    if (!session.openLibrary().isEmpty())
        return {{u"statistics set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    // The report table is emptied before the loans and the school-style lendings are added.
    if (!library.addBooks(database, 20000) || !library.addReaders(database, 5000)
        || !database.execute(u"DELETE FROM 借阅报表"_s) || !library.addLoans(database, 3000)
        || !addLendingsOfReaders(database, library, 200000, 20000))
        return {{u"statistics set-up"_s, -1, 0, {}}};

    std::vector<BenchResult> results;
    // The range runs from 2014-01-01 to 2018-01-01, covering every lending date the generator can
    // draw.
    const DateRange all{QDate(2014, 1, 1), QDate(2018, 1, 1)};
    int lendings = 0;
    results.push_back(timed(u"statistics: count all 200,000 lendings against 5,000 readers"_s,
                            context.runs, 500, [&] {
                                const auto stats = readingStats(database, all);
                                // A failed count leaves -1, so the run fails and the note shows
                                // -1.
                                lendings = stats ? stats->lendings : -1;
                                return lendings > 0;
                            }));
    // This is appended after timing, so it shows the count from the last run.
    results.back().note += u"; %1 lendings counted"_s.arg(lendings);
    results.push_back(timed(u"statistics: count one term"_s, context.runs, 500, [&] {
        // The term is the one around the fixed clock date, 2016-03-21.
        return readingStats(database, currentTerm(clock.now().date())).has_value();
    }));

    // The page is shown at a fixed size so that grab() paints the same area on every run.
    StatsPage page(pages);
    page.resize(1000, 700);
    page.show();
    // Both date edits are looked up by object name and dereferenced without a check. They are set
    // to the whole four-year range.
    page.findChild<QDateEdit *>(u"日期_起始"_s)->setDate(all.from);
    page.findChild<QDateEdit *>(u"日期_结束"_s)->setDate(all.to);
    results.push_back(timed(u"statistics page: all four years counted, charts and tables drawn"_s,
                            context.runs, 500, [&] {
                                const bool counted = page.count();
                                // grab() paints the whole page, charts included.
                                return counted && !page.grab().isNull();
                            }));

    // The generator's own report rows: nearly every row a borrower text and
    // a title of its own, far more than a school has.
    if (database.execute(u"DELETE FROM 借阅报表"_s)
        && library.addReportRows(database, 200000, 20000)) {
        results.push_back(timed(
            u"statistics: all 200,000 lendings, every borrower text its own"_s, context.runs, 0,
            [&] { return readingStats(database, all).has_value(); }, u"synthetic worst case"_s));
    }

    int overdue = 0;
    results.push_back(
        timed(u"overdue list of 3,000 loans among 5,000 readers"_s, context.runs, 0, [&] {
            const auto loans = overdueLoans(database, clock.now().date());
            // A failed query leaves -1, which fails the run and appears in the note.
            overdue = loans ? int(loans->size()) : -1;
            return overdue >= 0;
        }));
    results.back().note += u"; %1 overdue"_s.arg(overdue);
    return results;
}

// Registers the cases under the name "reports".
const Registration registration("reports", reportCases);

} // namespace
} // namespace songtao::bench
