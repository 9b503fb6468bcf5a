// Stock-taking: start, scan, report, finish, abandon.
#include "cli/boundedlines.h"
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "common/cleankey.h"
#include "stocktake/stocktaking.h"

#include <QTextStream>

#include <functional>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// A StocktakeOutcome is mapped to an exit status. On Done the message is optional and goes to
// standard error; Refused and Failed pass it to the run's reporting, and a value outside the enum
// ends as kDataFault.
int outcomeEnd(CommandRun &run, StocktakeOutcome outcome, const QString &message)
{
    switch (outcome) {
    case StocktakeOutcome::Done:
        if (!message.isEmpty())
            run.err() << message << u'\n';
        return kDone;
    case StocktakeOutcome::Refused:
        return run.refused(message);
    case StocktakeOutcome::Failed:
        return run.dataFault(message);
    }
    return kDataFault;
}

// The counters are read at the time of the call, so after a scan run the line shows, for example,
// 12 scans, 300 expected and 11 found.
QString progressText(const Stocktaking &stocktaking)
{
    return u"已扫描 "_s + QString::number(stocktaking.scanCount()) + u" 次；应在架 "_s
        + QString::number(stocktaking.expectedCount()) + u" 册，已找到 "_s
        + QString::number(stocktaking.foundCount()) + u" 册"_s;
}

void writeReport(CommandRun &run, const StocktakeReport &report)
{
    TsvWriter table(run.out());
    table.row({u"类别"_s, u"图书编号"_s, u"书名"_s, u"书架名称"_s});
    for (const ReportLine &line : report.lines)
        table.row({reportKindText(line.kind), line.bookNumber, line.title, line.shelf});
    // Kinds are walked as integers from 0 to kReportKindCount - 1, so every kind gets a count,
    // even one with no lines.
    QStringList counts;
    for (int kind = 0; kind < kReportKindCount; ++kind)
        counts << reportKindText(ReportKind(kind)) + u' '
                + QString::number(report.count(ReportKind(kind)));
    // The table goes to standard output and this summary to standard error, so the table can be
    // redirected alone.
    run.err() << u"应在架 "_s << report.expected << u" 册，已找到 "_s << report.found
              << u" 册，扫描 "_s << report.scans << u" 次；"_s << counts.join(u"，"_s) << u'\n';
}

int start(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    // start passes every --shelf value given, or an empty list when there are none.
    Stocktaking stocktaking(run.database(), run.clock());
    const StocktakeOutcome outcome = stocktaking.start(run.values(u"shelf"_s));
    return outcomeEnd(run, outcome, stocktaking.lastMessage());
}

// The work of a command on the open stock-taking; a refusal when there is
// none, a data fault when it cannot be read.
int onOpenStocktaking(CommandRun &run, const QString &noneText,
                      const std::function<int(Stocktaking &)> &work)
{
    // refresh is called before isOpen and its failure is a data fault, so a read error is never
    // mistaken for there being no open stocktaking.
    if (!run.openLibrary())
        return kDataFault;
    Stocktaking stocktaking(run.database(), run.clock());
    if (!stocktaking.refresh())
        return run.dataFault(stocktaking.lastMessage());
    if (!stocktaking.isOpen())
        return run.refused(noneText);
    return work(stocktaking);
}

int scan(CommandRun &run)
{
    return onOpenStocktaking(
        run, u"没有正在进行的盘点，请先开始盘点"_s, [&run](Stocktaking &stocktaking) -> int {
            // The header comes first, then one row per recorded code, each flushed as it is
            // written.
            TsvWriter table(run.out());
            table.row({u"扫描码"_s, u"类别"_s, u"图书编号"_s, u"书名"_s, u"书架名称"_s});
            // One code, recorded and reported before the next is read: a scanner
            // piped in line by line sees each answer at once.
            const auto scanOne = [&](const QString &code) -> std::optional<int> {
                // A blank code is skipped silently and is not counted as left out.
                if (code.trimmed().isEmpty())
                    return std::nullopt;
                ScanOutcome outcome;
                const StocktakeOutcome result = stocktaking.scan(code, outcome);
                // A failed or refused scan ends the whole command at once, and the codes after it
                // are not read.
                if (result == StocktakeOutcome::Failed)
                    return run.dataFault(stocktaking.lastMessage());
                if (result == StocktakeOutcome::Refused)
                    return run.refused(stocktaking.lastMessage());
                table.row({outcome.code, stockScanKindText(outcome.kind), outcome.bookNumber,
                           outcome.title, outcome.shelf});
                run.out().flush();
                return std::nullopt;
            };
            // A code that is no code is named and left out; the others
            // are scanned, and the command ends refused.
            qint64 leftOut = 0;
            // Each left-out message is flushed at once, so on a terminal it appears in step with
            // the flushed table rows.
            const auto leaveOut = [&](const QString &message) {
                run.err() << message << u'\n';
                run.err().flush();
                ++leftOut;
            };
            const QStringList codes = run.positionals();
            // Codes given as arguments take precedence; standard input is read only when there are
            // none.
            if (!codes.isEmpty()) {
                for (const QString &code : codes) {
                    if (const QString refusal = scanCodeRefusal(code); !refusal.isEmpty())
                        leaveOut(refusal);
                    else if (const std::optional<int> ended = scanOne(code))
                        return *ended;
                }
            } else {
                // Lines are read under a bound of kMaxTextCharacters, so an overlong line comes
                // back as TooLong instead of being read whole.
                BoundedLines in(STDIN_FILENO, kMaxTextCharacters);
                QString line;
                for (;;) {
                    const BoundedLines::Next next = in.next(line);
                    if (next == BoundedLines::Next::End)
                        break;
                    // A read failure ends the command as a data fault, after the rows already
                    // scanned have been printed.
                    if (next == BoundedLines::Next::Failed)
                        return run.dataFault(u"无法读取标准输入"_s);
                    // Only standard input messages carry a line number; the third line is prefixed
                    // 第 3 行：.
                    const QString at = u"第 "_s + QString::number(in.lineNumber()) + u" 行："_s;
                    if (next == BoundedLines::Next::TooLong)
                        leaveOut(at + u"扫描码超过 "_s + QString::number(kMaxTextCharacters)
                                 + u" 字，未记录"_s);
                    else if (const QString refusal = scanCodeRefusal(line); !refusal.isEmpty())
                        leaveOut(at + refusal + u"，未记录"_s);
                    else if (const std::optional<int> ended = scanOne(line))
                        return *ended;
                }
            }
            // The progress line comes before the left-out refusal, so the counts are shown even
            // when the run ends refused.
            run.err() << progressText(stocktaking) << u'\n';
            // For example, 50 non-blank lines with 2 left out record the other 48 and end refused,
            // naming 2.
            if (leftOut > 0)
                return run.refused(QString::number(leftOut) + u" 个扫描码未记录"_s);
            return kDone;
        });
}

int report(CommandRun &run)
{
    return onOpenStocktaking(run, u"没有正在进行的盘点"_s, [&run](Stocktaking &stocktaking) -> int {
        const std::optional<StocktakeReport> report = stocktaking.report();
        if (!report)
            return run.dataFault(u"无法读取盘点数据"_s);
        writeReport(run, *report);
        return kDone;
    });
}

int finish(CommandRun &run)
{
    return onOpenStocktaking(run, u"没有正在进行的盘点"_s, [&run](Stocktaking &stocktaking) -> int {
        // With --return-found the loans are listed from foundLoans before returnFoundLoans runs,
        // so the readers are named even if the return is then refused.
        if (run.isSet(u"return-found"_s)) {
            const std::optional<QList<FoundLoan>> loans = stocktaking.foundLoans();
            if (!loans)
                return run.dataFault(u"无法读取盘点数据"_s);
            // The readers concerned first, then the returns.
            for (const FoundLoan &loan : *loans)
                run.err() << u"借出但在架："_s << loan.bookNumber << u" 《"_s << loan.title
                          << u"》 借书证号 "_s << loan.cardNumber << u' ' << loan.readerName
                          << u'\n';
            QList<FoundLoan> returned;
            const StocktakeOutcome outcome = stocktaking.returnFoundLoans(returned);
            // A refused or failed return stops before the report and before finish is called, so
            // the stocktaking is not finished.
            if (outcome != StocktakeOutcome::Done)
                return outcomeEnd(run, outcome, stocktaking.lastMessage());
            run.err() << stocktaking.lastMessage() << u'\n';
        }
        // The report as it stood at the end, before the missing books become lost.
        const std::optional<StocktakeReport> report = stocktaking.report();
        if (!report)
            return run.dataFault(u"无法读取盘点数据"_s);
        writeReport(run, *report);
        // finish fills marked, but it is not printed; the text shown comes from lastMessage.
        int marked = 0;
        // --mark-lost is passed as a bool, and finish is told false when the flag is absent.
        const StocktakeOutcome outcome = stocktaking.finish(run.isSet(u"mark-lost"_s), marked);
        return outcomeEnd(run, outcome, stocktaking.lastMessage());
    });
}

int abandon(CommandRun &run)
{
    // abandon does not go through onOpenStocktaking; when none is open, Stocktaking::abandon
    // decides the outcome and its message.
    if (!run.openLibrary())
        return kDataFault;
    Stocktaking stocktaking(run.database(), run.clock());
    const StocktakeOutcome outcome = stocktaking.abandon();
    return outcomeEnd(run, outcome, stocktaking.lastMessage());
}

} // namespace

// The subcommands are registered under two-word names such as "stocktake scan"; only scan takes
// positionals, and it takes any number of them.
QList<Command> stocktakeCommands()
{
    return {
        {u"stocktake start"_s,
         {},
         u"开始盘点：全部图书，或用 --shelf 选定的书架（可重复）"_s,
         {{u"shelf"_s, u"书架名称"_s, u"盘点此书架（可多次给出）"_s}},
         0,
         start},
        {u"stocktake scan"_s,
         u"[图书编号或条形码...]"_s,
         u"记录扫描：参数中的编码，或标准输入每行一个"_s,
         {},
         kAnyPositionals,
         scan},
        {u"stocktake report"_s, {}, u"盘点报告：类别、图书编号、书名、书架名称"_s, {}, 0, report},
        {u"stocktake finish"_s,
         {},
         u"结束盘点，先列出盘点报告"_s,
         {{u"mark-lost"_s, {}, u"未找到的图书登记为丢失"_s},
          {u"return-found"_s, {}, u"借出但在架的图书办理归还（先列出相关读者）"_s}},
         0,
         finish},
        {u"stocktake abandon"_s, {}, u"放弃正在进行的盘点"_s, {}, 0, abandon},
    };
}

} // namespace songtao::cli
