// The counter: lending, returning and a reader's loans.
#include "circulation/circulation.h"
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "common/datetimetext.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// Dates as YYYY-MM-DD; a text that is no date is written as stored.
QString isoDate(const QString &stored)
{
    const QDateTime moment = parseDateTimeText(stored);
    if (stored.isEmpty() || moment == invalidDateTime())
        return stored;
    return moment.date().toString(u"yyyy-MM-dd"_s);
}

void writeLoans(CommandRun &run, const QList<LoanRow> &rows)
{
    TsvWriter table(run.out());
    table.row({u"图书编号"_s, u"书名"_s, u"借书日期"_s, u"应还书日期"_s, u"剩余天数"_s});
    for (const LoanRow &row : rows)
        table.row({row.bookNumber, row.title, isoDate(row.lendingDate), isoDate(row.dueDate),
                   row.daysLeft});
}

// The exit status of a lending or return; the reader's loans on standard
// output when it was done. A message shown in a box is on standard error
// already, one meant for the page's log line is written there now.
int outcomeEnd(CommandRun &run, const Circulation &circulation, const KeptCirculationView &view)
{
    const QString &message = circulation.lastMessage();
    const bool told = run.dialogs().notices().contains(message);
    switch (circulation.lastOutcome()) {
    case CirculationOutcome::Done:
        writeLoans(run, view.rows);
        return kDone;
    case CirculationOutcome::StaleLoan:
    case CirculationOutcome::Refused:
        return run.refused(told ? QString() : message);
    case CirculationOutcome::Failed:
        return run.dataFault(told ? QString() : message);
    }
    return kDataFault;
}

int lend(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    KeptCirculationView view;
    Circulation circulation(run.database(), run.dialogs(), run.clock(), view);
    circulation.lend(run.positional(0), run.positional(1));
    return outcomeEnd(run, circulation, view);
}

int returnBook(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    KeptCirculationView view;
    Circulation circulation(run.database(), run.dialogs(), run.clock(), view);
    circulation.returnFrom(run.positional(0), run.positional(1));
    return outcomeEnd(run, circulation, view);
}

int loans(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    KeptCirculationView view;
    Circulation circulation(run.database(), run.dialogs(), run.clock(), view);
    circulation.showReaderLoans(run.positional(0));
    if (run.database().wasBusy())
        return run.dataFault({});
    if (view.readerText == u"无该借书证号！"_s)
        return run.refused(u"无该借书证号："_s + run.positional(0));
    writeLoans(run, view.rows);
    return kDone;
}

} // namespace

QList<Command> circulationCommands()
{
    return {
        {u"lend"_s,
         u"借书证号 图书编号"_s,
         u"借书（与借书还书页相同的规则），成功后列出该读者的借阅"_s,
         {},
         2,
         lend},
        {u"return"_s,
         u"借书证号 图书编号"_s,
         u"还书：该读者借阅的这本图书，成功后列出该读者的借阅"_s,
         {},
         2,
         returnBook},
        {u"loans"_s,
         u"借书证号"_s,
         u"列出一个读者的借阅：图书编号、书名、借书日期、应还书日期、剩余天数（超期的在前）"_s,
         {},
         1,
         loans},
    };
}

} // namespace songtao::cli
