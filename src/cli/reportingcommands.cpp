// What the librarian hands on: overdue loans and the reading figures.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "common/datetimetext.h"
#include "reports/overdue.h"
#include "reports/readingstats.h"
#include "reports/statstables.h"
#include "reports/tableworkbook.h"
#include "store/readerstable.h"
#include "transfer/exportmessages.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// The overdue loans, of --class when given; nothing (the exit status
// returned through `status`) when they cannot be read or no reader is in
// that class.
std::optional<QList<OverdueLoan>> overdueOfRun(CommandRun &run, int &status)
{
    // status starts as kDone and changes only on the paths that return nothing.
    status = kDone;
    if (!run.openLibrary()) {
        status = kDataFault;
        return std::nullopt;
    }
    // Today comes from the run's clock, and overdueLoans measures lateness against that date.
    const QDate today = run.clock().now().date();
    std::optional<QList<OverdueLoan>> loans = overdueLoans(run.database(), today);
    if (!loans) {
        status = run.dataFault(u"无法读取读者数据"_s);
        return std::nullopt;
    }
    // Without --class every overdue loan is returned and the readers table is never read.
    if (!run.isSet(u"class"_s))
        return loans;
    const QString className = run.value(u"class"_s);
    // A class nobody is registered in is a typing slip, not a class
    // without overdue books.
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(run.database()).all();
    if (!readers) {
        status = run.dataFault(u"无法读取读者数据"_s);
        return std::nullopt;
    }
    // All readers are scanned for the class name. --class given a name no reader has is refused,
    // while a real class with nothing overdue yields an empty list.
    if (std::none_of(readers->cbegin(), readers->cend(),
                     [&](const ReaderRecord &r) { return r.className == className; })) {
        status = run.refused(u"无该班别："_s + className);
        return std::nullopt;
    }
    // The loans already fetched are filtered by the same class name.
    return overdueOfClass(*loans, className);
}

// The heading row is written even when the list is empty, so a class with nothing overdue prints
// headings only.
int overdue(CommandRun &run)
{
    int status = kDone;
    const std::optional<QList<OverdueLoan>> loans = overdueOfRun(run, status);
    if (!loans)
        return status;
    TsvWriter table(run.out());
    table.row(overdueHeadings());
    for (const OverdueLoan &loan : *loans)
        table.row(overdueFields(loan));
    return kDone;
}

// Writes the sheets as the pages' exports do and says how it went.
int writeWorkbook(CommandRun &run, const QString &path, const QList<TableSheet> &sheets)
{
    // Only an .xls that would hold too many rows is a refusal, reported through showExportFailure
    // with the run's dialogs; any other result that is not Exported is treated as a write failure.
    const ExportResult result = writeTableWorkbook(path, sheets);
    if (result == ExportResult::Exported) {
        run.out() << path << u'\n';
        return kDone;
    }
    if (result == ExportResult::TooManyRowsForXls) {
        showExportFailure(result, run.dialogs());
        return kRefused;
    }
    return run.dataFault(u"无法写入文件："_s + path);
}

// The file name is checked before the library is opened; an empty path means outputPath refused
// the name.
int exportOverdue(CommandRun &run)
{
    const QString path = run.outputPath(run.positional(0));
    if (path.isEmpty())
        return kUsage;
    int status = kDone;
    const std::optional<QList<OverdueLoan>> loans = overdueOfRun(run, status);
    if (!loans)
        return status;
    // One sheet is written, holding the same loans that overdueOfRun gives the overdue command.
    return writeWorkbook(run, path, {overdueSheet(*loans)});
}

// --from and --to as YYYY-MM-DD; either left out is the current term's.
std::optional<DateRange> rangeOf(CommandRun &run)
{
    // Both ends start from the current term, and each option that is set overrides only its own
    // end; giving only --to keeps the term's start.
    const DateRange term = currentTerm(run.clock().now().date());
    DateRange range = term;
    // Each pair points at the field it fills, so one loop parses both options the same way.
    for (const auto &[option, day] : {std::pair{u"from"_s, &range.from}, {u"to"_s, &range.to}}) {
        if (!run.isSet(option))
            continue;
        *day = QDate::fromString(run.value(option), u"yyyy-MM-dd"_s);
        if (!day->isValid()) {
            run.usage(u"日期应为 YYYY-MM-DD："_s + run.value(option));
            return std::nullopt;
        }
        // A date that parses can still be refused when isEnteredDateInRange rejects it; the
        // message comes from dateOutOfRangeText.
        if (!isEnteredDateInRange(*day)) {
            run.usage(dateOutOfRangeText(run.value(option)));
            return std::nullopt;
        }
    }
    // The ends are compared only after both are settled, so a --from later than the term's default
    // end is refused as well.
    if (range.from > range.to) {
        run.usage(u"起始日期晚于结束日期"_s);
        return std::nullopt;
    }
    return range;
}

// The statistics of the run's date range, or nothing with the exit status
// already reported.
std::optional<ReadingStats> statsOfRun(CommandRun &run, int &status)
{
    // rangeOf has already shown its usage message, so only kUsage is set here. The dates are
    // checked before the library is opened.
    status = kDone;
    const std::optional<DateRange> range = rangeOf(run);
    if (!range) {
        status = kUsage;
        return std::nullopt;
    }
    if (!run.openLibrary()) {
        status = kDataFault;
        return std::nullopt;
    }
    std::optional<ReadingStats> stats = readingStats(run.database(), *range);
    // On failure stats holds nothing and status carries the data fault; either way stats is
    // returned as it is.
    if (!stats)
        status = run.dataFault(u"无法读取借阅报表或读者数据"_s);
    return stats;
}

int stats(CommandRun &run)
{
    // The kind is checked first, so a mistyped kind never opens the library.
    const QString kind = run.positional(0);
    static const QStringList kinds = {u"books"_s,   u"titles"_s, u"readers"_s,
                                      u"classes"_s, u"months"_s, u"idle"_s};
    if (!kinds.contains(kind))
        return run.usage(u"统计种类应为 "_s + kinds.join(u'|') + u"："_s + kind);
    int status = kDone;
    const std::optional<ReadingStats> stats = statsOfRun(run, status);
    if (!stats)
        return status;

    // Each branch writes its heading row, then one row per entry, with counts as plain decimal
    // text.
    TsvWriter table(run.out());
    const QString count = u"借阅次数"_s;
    const QString renewals = u"续借次数"_s;
    if (kind == u"books"_s) {
        table.row({u"图书编号"_s, u"书名"_s, count, renewals});
        for (const BookLendings &book : stats->books)
            table.row({book.bookNumber, book.title, QString::number(book.lendings),
                       QString::number(book.renewals)});
    } else if (kind == u"titles"_s) {
        table.row({u"书名"_s, count, renewals});
        for (const TitleLendings &title : stats->titles)
            table.row(
                {title.title, QString::number(title.lendings), QString::number(title.renewals)});
    } else if (kind == u"readers"_s) {
        table.row({u"班别"_s, u"姓名"_s, count});
        for (const ReaderLendings &reader : stats->readers)
            table.row({reader.className, reader.name, QString::number(reader.lendings)});
    } else if (kind == u"classes"_s) {
        table.row({u"班别"_s, count, u"借书人数"_s, u"读者人数"_s, renewals});
        for (const ClassLendings &entry : stats->classes)
            table.row({entry.className, QString::number(entry.lendings),
                       QString::number(entry.borrowers), QString::number(entry.readers),
                       QString::number(entry.renewals)});
    } else if (kind == u"months"_s) {
        table.row({u"月份"_s, count, renewals});
        for (const MonthLendings &month : stats->months)
            table.row({month.month.toString(u"yyyy-MM"_s), QString::number(month.lendings),
                       QString::number(month.renewals)});
    } else {
        // Only idle is left after the kinds check above; this table has no count column.
        table.row({u"班别"_s, u"姓名"_s, u"借书证号"_s});
        for (const IdleReader &reader : stats->idle)
            table.row({reader.className, reader.name, reader.cardNumber});
    }
    return kDone;
}

int exportStats(CommandRun &run)
{
    const QString path = run.outputPath(run.positional(0));
    if (path.isEmpty())
        return kUsage;
    int status = kDone;
    const std::optional<ReadingStats> stats = statsOfRun(run, status);
    if (!stats)
        return status;
    // statsTables receives the --class value (empty when it is not given) and kTopListLength, and
    // builds all the sheets from the same statistics.
    return writeWorkbook(run, path, statsTables(*stats, run.value(u"class"_s), kTopListLength));
}

} // namespace

// The second field is the positional shown in the help, and the number before the handler is the
// count of positionals the command accepts.
QList<Command> reportingCommands()
{
    return {
        {u"overdue"_s,
         {},
         u"列出逾期图书：班别、姓名、借书证号、图书编号、书名、借书日期、应还书日期、逾期天数、续借次数"_s,
         {{u"class"_s, u"班别"_s, u"只列出此班别的逾期图书"_s}},
         0,
         overdue},
        {u"stats"_s,
         u"books|titles|readers|classes|months|idle"_s,
         u"阅读统计（按借书日期，两端包含；默认本学期）"_s,
         {{u"from"_s, u"YYYY-MM-DD"_s, u"起始日期（默认本学期开始：9月1日或3月1日）"_s},
          {u"to"_s, u"YYYY-MM-DD"_s, u"结束日期（默认今天）"_s}},
         1,
         stats},
        {u"export-overdue"_s,
         u"文件"_s,
         u"把逾期图书导出到工作簿（逾期天数为数字，日期为日期）"_s,
         {{u"class"_s, u"班别"_s, u"只导出此班别的逾期图书"_s}},
         1,
         exportOverdue},
        {u"export-stats"_s,
         u"文件"_s,
         u"把阅读统计的每张表导出到工作簿，每表一个工作表（次数为数字）"_s,
         {{u"from"_s, u"YYYY-MM-DD"_s, u"起始日期（默认本学期开始：9月1日或3月1日）"_s},
          {u"to"_s, u"YYYY-MM-DD"_s, u"结束日期（默认今天）"_s},
          {u"class"_s, u"班别"_s, u"阅读之星只列此班别的读者（默认：全部班级）"_s}},
         1,
         exportStats},
    };
}

} // namespace songtao::cli
