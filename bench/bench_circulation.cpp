// Lending, returning and the loan enquiry over 100,000 books, 5,000 readers
// and 200,000 report rows, without indexes, as the tables are defined.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "circulation/circulation.h"
#include "common/clock.h"
#include "session/session.h"
#include "store/schema.h"
#include "store/tablecheck.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Stands in for the circulation page. Availability and borrower text are dropped, and only the row
// count of the last loan list shown is kept, which the loan cases check.
class NoView final : public CirculationView
{
public:
    void showAvailability(const QString &) override { }
    void showBorrower(const QString &) override { }
    void showLoans(const QString &, const QList<LoanRow> &shown) override { rows = shown.size(); }
    qsizetype rows = 0;
};

// Sets up 100,000 books, 5,000 readers, 198,000 report rows and 2,000 loans, then times lending,
// the loan enquiry and returning for one reader.
std::vector<BenchResult> circulationCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    if (!session.openLibrary().isEmpty())
        return {{u"circulation set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    if (!library.addBooks(database, 100000) || !library.addReaders(database, 5000)
        || !library.addReportRows(database, 198000, 100000) || !library.addLoans(database, 2000))
        return {{u"circulation set-up"_s, -1, 0, {}}};

    // A manual clock keeps the time the operations see fixed across runs.
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(9, 0)));
    NoView view;
    Circulation circulation(database, dialogs, clock, view);
    // Readers near the end of the table and books near the end of the
    // catalogue: the scans cannot stop early.
    const QString card = SyntheticLibrary::cardNumber(4990);
    // The counter is pre-incremented before each run, so the first book lent is number 99,001 and
    // each run lends a different book.
    int nextBook = 99000;
    QString lastLent;

    std::vector<BenchResult> results;
    results.push_back(
        {u"lending (100k books, 5k readers, 200k report rows)"_s,
         medianMs(
             context.runs, [&] { lastLent = SyntheticLibrary::bookNumber(++nextBook); },
             [&] {
                 // A run counts only if no notice was raised through the bench dialogs.
                 circulation.lend(card, lastLent);
                 return dialogs.notices == 0;
             }),
         50,
         {}});
    results.push_back({u"loan enquiry"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               // The check expects as many loans on this card as there were
                               // lending runs, one per run. It therefore counts on the card
                               // holding no loan from the synthetic set-up.
                               circulation.showReaderLoans(card);
                               return view.rows == context.runs;
                           }),
                       20,
                       {}});
    results.push_back({u"return"_s,
                       medianMs(
                           context.runs, [&] { circulation.showReaderLoans(card); },
                           [&] {
                               // The set-up shows the list first, so the count before the return
                               // is fresh. The first row is returned, and the list must then
                               // shrink by one, which needs returnSelected to show the list again.
                               const qsizetype before = view.rows;
                               circulation.returnSelected(card, 0);
                               return dialogs.notices == 0 && view.rows == before - 1;
                           }),
                       50,
                       {}});
    return results;
}

const Registration registration("circulation", circulationCases);

} // namespace
} // namespace songtao::bench
