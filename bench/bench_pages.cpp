// The pages as the librarian uses them: a click, the query, and the rows
// drawn into the list, over 100,000 books, 5,000 readers and 50,000 report
// rows of one year.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "catalogue/searchpage.h"
#include "common/clock.h"
#include "readers/readerspage.h"
#include "reports/reportpage.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "store/schema.h"
#include "store/tablecheck.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Row count of the model behind the named table view on the page.
int rows(const QWidget *page, const QString &list)
{
    return page->findChild<QTableView *>(list)->model()->rowCount();
}

// Fills 100,000 books, 5,000 readers and fresh report rows, then drives the search, readers and
// report pages through their widgets. Each time runs from the click or edit until the rows are in
// the list.
std::vector<BenchResult> pageCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    SystemClock clock;
    PageContext pages{session, dialogs, clock};
    if (!session.openLibrary().isEmpty())
        return {{u"page set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    // The report table is emptied before 200,000 report rows are added, so the year count below
    // covers only these rows.
    if (!library.addBooksWithMarkedTitles(database, 100000, 1000, u"琅琊"_s)
        || !library.addReaders(database, 5000) || !database.execute(u"DELETE FROM 借阅报表"_s)
        || !library.addReportRows(database, 200000, 100000))
        return {{u"page set-up"_s, -1, 0, {}}};

    std::vector<BenchResult> results;
    SearchPage search(pages);
    // The pages are sized and shown so the table views have a viewport for the repaint calls to
    // draw into.
    search.resize(798, 552);
    search.show();
    // kind is the combo index, 0 for the title search and 3 for browsing, as the cases below use
    // them. Each run clicks the search button, which must refill the list to exactly the expected
    // count.
    const auto searchCase = [&](const QString &name, int kind, const QString &text, int expected,
                                double budget) {
        search.findChild<QComboBox *>(u"组合框1"_s)->setCurrentIndex(kind);
        search.findChild<QLineEdit *>(u"编辑框_要搜索的书名"_s)->setText(text);
        const double ms = medianMs(
            context.runs, [] {},
            [&] {
                search.findChild<QPushButton *>(u"按钮_搜索图书"_s)->click();
                return rows(&search, u"超级列表框_显示图书搜索结果"_s) == expected;
            });
        results.push_back({name, ms, budget, {}});
    };
    searchCase(u"search page: title search listing 1,000 books"_s, 0, u"琅琊"_s, 1000, 150);
    searchCase(u"search page: title search listing 100,000 books"_s, 0, u"%"_s, 100000, 2000);
    searchCase(u"search page: a 500-row browsing page"_s, 3, {}, 500, 50);

    // A keystroke in the title box: the answer, its count and the first
    // screen of rows painted.
    search.findChild<QComboBox *>(u"组合框1"_s)->setCurrentIndex(0);
    auto *box = search.findChild<QLineEdit *>(u"编辑框_要搜索的书名"_s);
    auto *list = search.findChild<QTableView *>(u"超级列表框_显示图书搜索结果"_s);
    const auto keystroke = [&](const QString &name, const QString &text, int expected) {
        // setText alone does not emit textEdited, which Qt raises only for user edits, so the
        // signal is emitted by hand as a keystroke would. This first emission reads the index
        // untimed.
        Q_EMIT box->textEdited(text); // the index read once, before timing
        const double ms = medianMs(
            context.runs, [] {},
            [&] {
                box->setText(text);
                Q_EMIT box->textEdited(text);
                // repaint draws at once instead of queuing an update, so painting the first screen
                // falls inside the timed run.
                list->viewport()->repaint();
                return rows(&search, u"超级列表框_显示图书搜索结果"_s) == expected;
            });
        results.push_back({name, ms, 16, {}});
    };
    keystroke(u"search page: keystroke listing 1,000 of 100,000 books"_s, u"琅琊"_s, 1000);
    // "%" lists all 100,000 books, the most a keystroke can fill.
    keystroke(u"search page: keystroke listing 100,000 of 100,000 books"_s, u"%"_s, 100000);

    ReadersPage readers(pages);
    readers.resize(798, 552);
    readers.show();
    results.push_back({u"readers page: list of 5,000 readers"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               // Fills the list directly, without a click.
                               readers.fillReaderList();
                               return rows(&readers, u"超级列表框_显示读者信息"_s) == 5000;
                           }),
                       200,
                       {}});

    // A keystroke in the reader search box, at its worst: from no match back
    // to all 5,000 readers listed and the first screen painted.
    auto *readerBox = readers.findChild<QLineEdit *>(u"编辑框_查找读者"_s);
    auto *readerList = readers.findChild<QTableView *>(u"超级列表框_显示读者信息"_s);
    // The set-up text matches no reader, which empties the list. The timed run clears the box and
    // expects all 5,000 back without emitting textEdited, so it counts on the page answering the
    // text change itself.
    results.push_back({u"readers page: keystroke listing all 5,000 readers"_s,
                       medianMs(
                           context.runs, [&] { readerBox->setText(u"无此读者"_s); },
                           [&] {
                               readerBox->setText({});
                               readerList->viewport()->repaint();
                               return rows(&readers, u"超级列表框_显示读者信息"_s) == 5000;
                           }),
                       16,
                       {}});

    // About a quarter of the 200,000 report rows fall in each year.
    const int yearRows =
        int(database.queryInteger(u"select count(*) from 借阅报表 where 年份=2016"_s).value_or(0));
    // The expected count is read from the table itself, defaulting to 0 when the query gives
    // nothing. The check therefore follows whatever share of rows the synthetic data put in that
    // year.
    ReportPage report(pages);
    report.resize(798, 552);
    report.show();
    // The spin box gets the same year the count above used.
    report.findChild<QSpinBox *>(u"编辑框1"_s)->setValue(2016);
    results.push_back({u"report page: view of %1 rows of one year"_s.arg(yearRows),
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               report.findChild<QPushButton *>(u"按钮_查阅借阅报表"_s)->click();
                               return rows(&report, u"超级列表框_借阅报表显示"_s) == yearRows;
                           }),
                       1000,
                       {}});
    return results;
}

const Registration registration("pages", pageCases);

} // namespace
} // namespace songtao::bench
