// Imports and exports through the workbook link: 20,000 books each way and
// 5,000 readers into a table of 5,000.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "common/clock.h"
#include "reports/lendingreport.h"
#include "session/session.h"
#include "store/schema.h"
#include "store/tablecheck.h"
#include "transfer/bookimport.h"
#include "transfer/exports.h"
#include "transfer/readerimport.h"
#include "transfer/templates.h"
#include "workbook/workbooklink.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

std::vector<BenchResult> transferCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    // The clock stays at a fixed morning and moves only when a case advances it.
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(8, 0)));
    NoStatus status;
    // A set-up failure is reported as one result with time -1 in place of the cases.
    if (!session.openLibrary().isEmpty())
        return {{u"transfer set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    const QString books = context.folder + u"/books.xls"_s;
    if (!library.writeBookWorkbook(books, 20000))
        return {{u"transfer set-up"_s, -1, 0, {}}};

    std::vector<BenchResult> results;
    results.push_back(
        {u"book import of 20,000 rows, backup included"_s,
         medianMs(
             context.runs,
             [&] {
                 // Emptying the book table before each run lets all 20,000 sheet rows import
                 // again, which the body checks by the imported count.
                 database.deleteAllRows(kBookTable);
                 // Each run then sees a time one second after the previous one.
                 clock.advanceSeconds(1);
             },
             [&] { return importBooks(session, dialogs, clock, books, status).imported == 20000; }),
         1000,
         {}});

    dialogs.file = context.folder + u"/export.xls"_s;
    results.push_back({u"book export of 20,000 books"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               exportBooks(database, dialogs, status);
                               // A run counts only when the last notice is exactly this success
                               // text; any other notice fails it.
                               return dialogs.lastNotice == u"导出图书数据成功！"_s;
                           }),
                       1000,
                       {}});

    // 5,000 readers in the table, and a sheet of 5,000 others.
    if (!library.addReaders(database, 5000))
        return results;
    const QString readers = context.folder + u"/readers.xls"_s;
    {
        WorkbookLink link;
        if (!writeTemplate(WorkbookTemplate::Readers, readers) || !link.connect(readers))
            return results;
        // Cards 5001 to 10000 on the sheet differ from the 1 to 5000 already stored, so all 5,000
        // rows are new readers.
        for (int i = 5001; i <= 10000; ++i) {
            link.insertRow(u"Sheet1"_s,
                           {{u"班别"_s, library.className()},
                            {u"姓名"_s, library.personName()},
                            {u"借书证号"_s, SyntheticLibrary::cardNumber(i)}});
        }
        // The link is closed before the import opens the same file.
        if (!link.disconnect())
            return results;
    }
    results.push_back(
        {u"reader import of 5,000 into a table of 5,000"_s,
         medianMs(
             context.runs,
             [&] {
                 // Card numbers all have one width, so their order as text matches their numbers:
                 // 201405001 is above 201405000 and 201404999 is not, so only the readers the
                 // import added are removed.
                 database.execute(u"delete from 读者数据 where 借书证号 > ?"_s,
                                  {SyntheticLibrary::cardNumber(5000)});
             },
             [&] { return importReaders(database, dialogs, readers).imported == 5000; }),
         3000,
         {}});

    // 200,000 report rows spread evenly over 2014 to 2017 leave about 50,000 in 2016.
    if (!library.addReportRows(database, 200000, 100000))
        return results;
    dialogs.file = context.folder + u"/report.xls"_s;
    results.push_back({u"report export of one year (about 50,000 rows)"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               exportReport(database, dialogs, u"2016"_s, status);
                               // The run counts as done once the report file exists.
                               return QFile::exists(dialogs.file);
                           }),
                       0,
                       {}});
    return results;
}

const Registration registration("transfer", transferCases);

} // namespace
} // namespace songtao::bench
