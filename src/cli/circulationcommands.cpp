// The counter: lending, returning and a reader's loans.
#include "circulation/circulation.h"
#include "circulation/lendingrules.h"
#include "circulation/reservations.h"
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
    // An empty text, or one that does not parse, comes back unchanged; a parsed value keeps only
    // its date, as year-month-day.
    const QDateTime moment = parseDateTimeText(stored);
    if (stored.isEmpty() || moment == invalidDateTime())
        return stored;
    return moment.date().toString(u"yyyy-MM-dd"_s);
}

// The header row is always written, even for a reader with no loans. Dates go through isoDate, and
// days left are written as given.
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
    // A message already passed to notify was written to standard error there, so an empty text is
    // passed on to avoid printing it twice.
    const bool told = run.dialogs().notices().contains(message);
    switch (circulation.lastOutcome()) {
    case CirculationOutcome::Done:
        // A returned copy kept for a reader who reserved it: the librarian
        // must put it aside, not on the shelf.
        if (!circulation.lastHoldNotice().isEmpty())
            run.err() << circulation.lastHoldNotice() << u'\n';
        // Only a finished lending, return or renewal prints the reader's loans to standard output.
        writeLoans(run, view.rows);
        return kDone;
    case CirculationOutcome::StaleLoan:
    case CirculationOutcome::Refused:
        // A stale loan is reported the same way as a refusal.
        return run.refused(told ? QString() : message);
    case CirculationOutcome::Failed:
        return run.dataFault(told ? QString() : message);
    }
    // Reached only for an outcome value outside the cases above.
    return kDataFault;
}

// Lend, return and renew share one shape: open the library, run Circulation against a view that
// keeps what the page would show, pass card (positional 0) and book (positional 1), then let
// outcomeEnd turn the outcome into output and status.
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

int renew(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    KeptCirculationView view;
    Circulation circulation(run.database(), run.dialogs(), run.clock(), view);
    circulation.renewFrom(run.positional(0), run.positional(1));
    return outcomeEnd(run, circulation, view);
}

// Success writes its message to standard error, leaving standard output empty. Refusals and
// failures carry their message through run's exit helpers.
int reservationEnd(CommandRun &run, const ReservationOutcome &outcome)
{
    switch (outcome.result) {
    case ReservationResult::Done:
        run.err() << outcome.message << u'\n';
        return kDone;
    case ReservationResult::Refused:
        return run.refused(outcome.message);
    case ReservationResult::Failed:
        return run.dataFault(outcome.message);
    }
    return kDataFault;
}

int reserve(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    return reservationEnd(
        run,
        Reservations(run.database(), run.clock()).reserve(run.positional(0), run.positional(1)));
}

int cancelReservation(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    return reservationEnd(
        run,
        Reservations(run.database(), run.clock()).cancel(run.positional(0), run.positional(1)));
}

int reservations(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    // nullopt means the records could not be read, which is a data fault; an empty list still
    // prints the header.
    const std::optional<QList<ReservationLine>> lines =
        Reservations(run.database(), run.clock()).list();
    if (!lines)
        return run.dataFault(u"无法读取预约记录"_s);
    TsvWriter table(run.out());
    table.row(
        {u"借书证号"_s, u"班别"_s, u"姓名"_s, u"书名"_s, u"著译者"_s, u"预约日期"_s, u"状态"_s});
    for (const ReservationLine &line : *lines)
        table.row({line.cardNumber, line.className, line.name, line.title, line.author,
                   line.reservedOn.toString(u"yyyy-MM-dd"_s), line.stateText()});
    return kDone;
}

int loans(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    KeptCirculationView view;
    Circulation circulation(run.database(), run.dialogs(), run.clock(), view);
    // false means the reader data could not be read at all; an unknown card is still a true
    // return.
    if (!circulation.showReaderLoans(run.positional(0)))
        return run.dataFault(u"读取读者数据失败"_s);
    // An unknown card shows up only as this reader text in the view, so it is matched here and
    // turned into a refusal rather than an empty loan list.
    if (view.readerText == u"无该借书证号！"_s)
        return run.refused(u"无该借书证号："_s + run.positional(0));
    writeLoans(run, view.rows);
    return kDone;
}

// A number option within [low, high]; nothing (usage shown) otherwise.
std::optional<int> numberOption(CommandRun &run, const QString &option, int low, int high,
                                int current)
{
    // An absent option keeps the current value. For example, --limit 12 within 0 to 9999 gives 12,
    // while --limit -1 or --limit abc prints usage and gives nullopt.
    if (!run.isSet(option))
        return current;
    bool ok = false;
    const int value = run.value(option).toInt(&ok);
    if (ok && value >= low && value <= high)
        return value;
    run.usage(u"--"_s + option + u" 应为 "_s + QString::number(low) + u" 到 "_s
              + QString::number(high) + u" 之间的整数："_s + run.value(option));
    return std::nullopt;
}

int rules(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    // The stored rules are kept unchanged, so they can be compared with the edited copy before
    // saving.
    const LendingRules stored = readLendingRules(run.database());
    LendingRules rules = stored;
    const std::optional<int> period =
        numberOption(run, u"period"_s, 1, kMaxLoanPeriodDays, rules.loanPeriodDays);
    const std::optional<int> limit = numberOption(run, u"limit"_s, 0, 9999, rules.maxBooks);
    const std::optional<int> renewals =
        numberOption(run, u"renewals"_s, 0, kMaxRenewals, rules.renewals);
    const std::optional<int> holdDays =
        numberOption(run, u"hold-days"_s, 1, kMaxHoldDays, rules.holdDays);
    // All four options are read before this check, so every bad one has already printed its own
    // usage line.
    if (!period || !limit || !renewals || !holdDays)
        return kUsage;
    if (run.isSet(u"overdue-blocks"_s)) {
        const QString blocks = run.value(u"overdue-blocks"_s);
        // Only the exact words yes and no are accepted.
        if (blocks != u"yes"_s && blocks != u"no"_s)
            return run.usage(u"--overdue-blocks 应为 yes 或 no："_s + blocks);
        // The option speaks of blocking while the rule speaks of permission, so yes stores false.
        rules.overdueMayBorrow = blocks == u"no"_s;
    }
    rules.loanPeriodDays = *period;
    rules.maxBooks = *limit;
    rules.renewals = *renewals;
    rules.holdDays = *holdDays;
    // Rules left as they are write nothing: a file whose rules were never
    // changed keeps no settings table.
    if (rules != stored && !saveLendingRules(run.database(), rules))
        return run.dataFault(run.database().wasBusy() ? QString() : u"借阅规则未能保存！"_s);
    // The table is printed whether or not anything changed, listing the rules now in effect.
    TsvWriter table(run.out());
    table.row({u"规则"_s, u"值"_s});
    table.row({u"借期天数"_s, QString::number(rules.loanPeriodDays)});
    table.row({u"每人最多借书数"_s, QString::number(rules.maxBooks)});
    // The inversion is undone here: a reader who may borrow with overdue books shows as no
    // blocking.
    table.row({u"超期停借"_s, rules.overdueMayBorrow ? u"否"_s : u"是"_s});
    table.row({u"续借次数"_s, QString::number(rules.renewals)});
    table.row({u"预约保留天数"_s, QString::number(rules.holdDays)});
    return kDone;
}

} // namespace

// Each entry gives the name, the argument text for the usage line, the one-line summary, the
// options, the positional count (two for card and book, one for loans, none for the listings) and
// the function to run.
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
        {u"renew"_s,
         u"借书证号 图书编号"_s,
         u"续借：该读者借阅的这本图书从今天起再借一个借期，成功后列出该读者的借阅"_s,
         {},
         2,
         renew},
        {u"reserve"_s,
         u"借书证号 图书编号"_s,
         u"预约这本图书的书名（任何一本同书名同著译者的图书都可以），按先后排队"_s,
         {},
         2,
         reserve},
        {u"cancel-reservation"_s,
         u"借书证号 图书编号"_s,
         u"取消该读者对这本图书的书名的预约"_s,
         {},
         2,
         cancelReservation},
        {u"reservations"_s,
         {},
         u"列出预约：借书证号、班别、姓名、书名、著译者、预约日期、状态（等待或保留至）"_s,
         {},
         0,
         reservations},
        {u"loans"_s,
         u"借书证号"_s,
         u"列出一个读者的借阅：图书编号、书名、借书日期、应还书日期、剩余天数（超期的在前）"_s,
         {},
         1,
         loans},
        {u"rules"_s,
         {},
         u"列出借阅规则（规则、值）；给出选项时先改这些规则"_s,
         {{u"period"_s, u"天数"_s, u"借期天数"_s},
          {u"limit"_s, u"本数"_s, u"每人最多借书数（0：不限）"_s},
          {u"overdue-blocks"_s, u"yes|no"_s, u"有超期未还图书的读者不能借书、续借"_s},
          {u"renewals"_s, u"次数"_s, u"每次借阅可续借的次数（0：不可续借）"_s},
          {u"hold-days"_s, u"天数"_s, u"还回的预约图书为预约读者保留的天数"_s}},
         0,
         rules},
    };
}

} // namespace songtao::cli
