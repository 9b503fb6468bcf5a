// Reading statistics and the overdue list over 5,000 readers and 200,000
// report rows spread over four years.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "common/clock.h"
#include "reports/overdue.h"
#include "reports/readingstats.h"
#include "reports/statspage.h"
#include "session/pagecontext.h"
#include "session/session.h"

#include <QDateEdit>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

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
    if (!library.addBooks(database, 20000) || !library.addReaders(database, 5000)
        || !database.execute(u"DELETE FROM 借阅报表"_s)
        || !library.addReportRows(database, 200000, 20000) || !library.addLoans(database, 3000))
        return {{u"statistics set-up"_s, -1, 0, {}}};

    std::vector<BenchResult> results;
    const DateRange all{QDate(2014, 1, 1), QDate(2017, 12, 31)};
    int lendings = 0;
    results.push_back({u"statistics: count all 200,000 lendings against 5,000 readers"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               const auto stats = readingStats(database, all);
                               lendings = stats ? stats->lendings : -1;
                               return lendings > 0;
                           }),
                       500, u"%1 lendings counted"_s.arg(lendings)});
    results.push_back(
        {u"statistics: count one term"_s,
         medianMs(
             context.runs, [] {},
             [&] { return readingStats(database, currentTerm(clock.now().date())).has_value(); }),
         500,
         {}});

    StatsPage page(pages);
    page.resize(1000, 700);
    page.show();
    page.findChild<QDateEdit *>(u"日期_起始"_s)->setDate(all.from);
    page.findChild<QDateEdit *>(u"日期_结束"_s)->setDate(all.to);
    results.push_back({u"statistics page: all four years counted, charts and tables drawn"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               const bool counted = page.count();
                               // grab() paints the whole page, charts included.
                               return counted && !page.grab().isNull();
                           }),
                       500,
                       {}});

    int overdue = 0;
    results.push_back({u"overdue list of 3,000 loans among 5,000 readers"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               const auto loans = overdueLoans(database, clock.now().date());
                               overdue = loans ? int(loans->size()) : -1;
                               return overdue >= 0;
                           }),
                       0, u"%1 overdue"_s.arg(overdue)});
    return results;
}

const Registration registration("reports", reportCases);

} // namespace
} // namespace songtao::bench
