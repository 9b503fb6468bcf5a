// Runs one operation on the library in a given folder, as the pages would,
// so that scripts/crash_safety.sh can kill it with SIGKILL at a random
// moment and then look at what the database file holds.
//
//   crashdriver setup <folder> <books> <readers> <sheet rows>
//   crashdriver import-books <folder>
//   crashdriver import-readers <folder>
//   crashdriver lend <folder> <card> <book>
//   crashdriver return <folder> <card> <book>
//   crashdriver restore <folder> <backup file>
//   crashdriver stocktake-scan <folder> <first> <last>
//   crashdriver stocktake-check <folder>
//
// "setup" makes 数据库.sdb with <books> books and <readers> readers (the
// first reader has the first book out), books.xls with <sheet rows> new
// books and readers.xls with <sheet rows> readers, half of them known.
// The other commands print "ready" once the database is open, just before
// the operation starts, and "done" when it has finished as it should; the
// exit code is 0 only then.
//
// "stocktake-scan" starts a stock-taking of the whole library unless one is
// open, then makes scans <first> to <last> one by one, scan i being the book
// numbered i + 1 (book 1 is out on loan), adding i to <folder>/scanned.txt
// once its scan is committed. "stocktake-check" prints how many scans the
// open stock-taking holds and exits 0 only when they are scans 1 to that
// count, in order, each book found once.
#include "circulation/circulation.h"
#include "circulation/loanstrings.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/programfolder.h"
#include "common/statusview.h"
#include "maintenance/restore.h"
#include "session/session.h"
#include "stocktake/stocktaking.h"
#include "store/schema.h"
#include "store/stocktakescanstable.h"
#include "transfer/bookimport.h"
#include "transfer/readerimport.h"
#include "transfer/templates.h"
#include "workbook/workbooklink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Answers every question with OK and remembers the last notice.
class YesDialogs final : public Dialogs
{
public:
    void notify(const QString &text, const QString &, MessageIcon) override { notices << text; }
    bool confirm(const QString &, const QString &) override { return true; }
    QString chooseFile(FileChoiceMode, const QString &) override { return {}; }
    QStringList notices;
};

class NoStatus final : public StatusView
{
public:
    void showStatus(const QString &) override { }
};

QString bookNumber(int i)
{
    return u"A%1"_s.arg(i, 6, 10, QLatin1Char('0'));
}

QString cardNumber(int i)
{
    return u"2014%1"_s.arg(i, 5, 10, QLatin1Char('0'));
}

QStringList bookRow(int i)
{
    QStringList row;
    for (const QString &column : bookColumns())
        row << column + QString::number(i);
    row[1] = bookNumber(i);
    row[5] = u"书名，含“引号”'与|分隔%1"_s.arg(i);
    return row;
}

bool setUp(Session &session, int books, int readers, int sheetRows)
{
    Database &database = session.database();
    if (!database.beginTransaction())
        return false;
    for (int i = 1; i <= books; ++i) {
        if (!database.execute(u"insert into 图书数据 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                              bookRow(i)))
            return false;
    }
    for (int i = 1; i <= readers; ++i) {
        const bool lent = i == 1;
        if (!database.execute(u"insert into 读者数据 values(?,?,?,?,?,?)"_s,
                              {u"初一(%1)班"_s.arg(i % 8), u"读者%1"_s.arg(i), cardNumber(i),
                               lent ? joinLoanItems({bookNumber(1)}) : kNoLoansMarker,
                               lent ? joinLoanItems({u"2016年3月1日"_s}) : kNoLoansMarker,
                               lent ? joinLoanItems({titleItem(bookRow(1)[5])}) : kNoLoansMarker}))
            return false;
    }
    if (readers > 0 && books > 0
        && (!database.execute(
                u"insert into 借阅报表 values(?,?,?,?,?,'')"_s,
                {u"2016"_s, bookNumber(1), bookRow(1)[5], u"初一(1)班 读者1"_s, u"2016年3月1日"_s})
            || !database.execute(u"insert into 借出数据 values(?,?)"_s,
                                 {bookNumber(1), cardNumber(1)})))
        return false;
    if (!database.commitTransaction())
        return false;

    const QString folder = programFolder();
    WorkbookLink link;
    if (!writeTemplate(WorkbookTemplate::Books, folder + u"/books.xls"_s)
        || !link.connect(folder + u"/books.xls"_s))
        return false;
    for (int i = books + 1; i <= books + sheetRows; ++i) {
        QList<QPair<QString, QString>> named;
        const QStringList row = bookRow(i);
        for (qsizetype c = 0; c < row.size(); ++c)
            named.append({bookColumns()[c], row[c]});
        if (!link.insertRow(u"Sheet1"_s, named))
            return false;
    }
    if (!writeTemplate(WorkbookTemplate::Readers, folder + u"/readers.xls"_s)
        || !link.connect(folder + u"/readers.xls"_s))
        return false;
    const int firstReader = std::max(1, readers - sheetRows / 2 + 1);
    for (int i = firstReader; i < firstReader + sheetRows; ++i) {
        if (!link.insertRow(u"Sheet1"_s,
                            {{u"班别"_s, u"初二(%1)班"_s.arg(i % 8)},
                             {u"姓名"_s, u"新读者%1"_s.arg(i)},
                             {u"借书证号"_s, cardNumber(i)}}))
            return false;
    }
    return link.disconnect();
}

int usage()
{
    std::fputs("usage: crashdriver setup <folder> <books> <readers> <sheet rows>\n"
               "       crashdriver import-books|import-readers <folder>\n"
               "       crashdriver lend|return <folder> <card> <book>\n"
               "       crashdriver restore <folder> <backup file>\n"
               "       crashdriver stocktake-scan <folder> <first> <last>\n"
               "       crashdriver stocktake-check <folder>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString &command = args[0];
    overrideProgramFolder(QDir(args[1]).absolutePath());
    if (command == u"setup"_s)
        QDir().mkpath(programFolder());

    Session session;
    YesDialogs dialogs;
    // A set clock keeps every run's writes identical, so that a killed run
    // can be compared with an uninterrupted one byte for byte.
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(9, 30)));
    if (!session.openLibrary().isEmpty()) {
        std::fputs("cannot open the database\n", stderr);
        return 1;
    }

    if (command == u"setup"_s) {
        if (args.size() != 5)
            return usage();
        return setUp(session, args[2].toInt(), args[3].toInt(), args[4].toInt()) ? 0 : 1;
    }

    const QString folder = programFolder();
    bool ok = false;
    NoStatus status;
    KeptCirculationView view;
    Circulation circulation(session.database(), dialogs, clock, view);
    const auto ready = [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    };
    if (command == u"import-books"_s) {
        ready();
        ok = importBooks(session, dialogs, clock, folder + u"/books.xls"_s, status).imported > 0;
    } else if (command == u"import-readers"_s) {
        ready();
        ok = importReaders(session.database(), dialogs, folder + u"/readers.xls"_s).imported > 0;
    } else if (command == u"lend"_s && args.size() == 4) {
        ready();
        circulation.lend(args[2], args[3]);
        ok = dialogs.notices.isEmpty();
    } else if (command == u"return"_s && args.size() == 4) {
        ready();
        circulation.showReaderLoans(args[2]);
        int row = 0;
        while (row < view.rows.size() && view.rows[row].bookNumber != args[3])
            ++row;
        circulation.returnSelected(args[2], row);
        ok = dialogs.notices.isEmpty();
    } else if (command == u"restore"_s && args.size() == 3) {
        const QString backup = QFileInfo(args[2]).absoluteFilePath();
        ready();
        const RestoreOutcome outcome = restoreBackup(session, clock, backup);
        ok = outcome.result == RestoreResult::Restored;
        if (!ok)
            dialogs.notices << outcome.message;
    } else if (command == u"stocktake-scan"_s && args.size() == 4) {
        Stocktaking stocktaking(session.database(), clock);
        if (!stocktaking.refresh()
            || (!stocktaking.isOpen() && stocktaking.start({}) != StocktakeOutcome::Done))
            return 1;
        QFile scanned(folder + u"/scanned.txt"_s);
        if (!scanned.open(QIODevice::Append))
            return 1;
        ready();
        ok = true;
        for (int i = args[2].toInt(); ok && i <= args[3].toInt(); ++i) {
            ScanOutcome outcome;
            ok = stocktaking.scan(bookNumber(i + 1), outcome) == StocktakeOutcome::Done
                && outcome.kind == StockScanKind::Found;
            // Written only once the scan is committed: a kill loses at most
            // the line of a scan that is in the file already.
            ok = ok && scanned.write(QByteArray::number(i) + '\n') > 0 && scanned.flush();
        }
    } else if (command == u"stocktake-check"_s) {
        Stocktaking stocktaking(session.database(), clock);
        if (!stocktaking.refresh() || !stocktaking.isOpen())
            return 1;
        const std::optional<QList<StocktakeScanRecord>> scans =
            StocktakeScansTable(session.database()).of(stocktaking.current()->id);
        if (!scans)
            return 1;
        std::printf("%d\n", int(scans->size()));
        for (int i = 0; i < scans->size(); ++i)
            if (scans->at(i).code != bookNumber(i + 2))
                return 1;
        return stocktaking.foundCount() == scans->size() ? 0 : 1;
    } else {
        return usage();
    }
    if (ok) {
        std::fputs("done\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    for (const QString &notice : std::as_const(dialogs.notices))
        std::fprintf(stderr, "%s\n", notice.toUtf8().constData());
    return 1;
}
