// The lists: the catalogue with each book's state, the readers, the report.
#include "circulation/loanstrings.h"
#include "circulation/reservations.h"
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "common/datetimetext.h"
#include "records/isbn.h"
#include "store/bookstable.h"
#include "store/bookstatustable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/reporttable.h"
#include "store/schema.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// Dates as YYYY-MM-DD; an empty text stays empty, and a text that is no
// date is written as stored rather than hidden.
QString isoDate(const QString &stored)
{
    // An empty stored text stays empty rather than being parsed.
    if (stored.isEmpty())
        return {};
    const QDateTime moment = parseDateTimeText(stored);
    // When the text cannot be parsed, it is returned unchanged.
    if (moment == invalidDateTime())
        return stored;
    return moment.date().toString(u"yyyy-MM-dd"_s);
}

int books(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    // An option that was not given reads as empty, which here means no filter on that field.
    const QString title = run.value(u"title"_s);
    const QString number = run.value(u"number"_s);
    const QString barcode = run.value(u"barcode"_s);
    // The search page's rule: the title anywhere in the book's title.
    const QString titlePattern = title.isEmpty() ? QString() : u'%' + title + u'%';
    std::optional<TableRows> rows =
        BooksTable(run.database())
            .matching(titlePattern, number,
                      barcode.isEmpty() ? QStringList() : barcodeSearchForms(barcode));
    // The loans, lost marks and held copies are all read before any output starts, so a failed
    // read gives a data fault with nothing written to standard output.
    const std::optional<QHash<QString, QString>> out = LentTable(run.database()).booksOut();
    const std::optional<QHash<QString, QString>> statuses = BookStatusTable(run.database()).all();
    // Holds are judged as of the clock's date, so --date changes which copies count as kept.
    const std::optional<QHash<QString, QString>> held =
        heldCopies(run.database(), run.clock().now().date());
    if (!rows || !out || !statuses || !held)
        return run.dataFault(u"无法读取图书数据"_s);

    TsvWriter table(run.out());
    table.row(bookColumns() + QStringList{u"状态"_s, u"借书证号"_s});
    int listed = 0;
    while (rows->next()) {
        QStringList fields = rows->values();
        const QString bookNumber = fields.at(fieldIndex(BookField::BookNumber));
        const QString holder = out->value(bookNumber);
        // A loan says more than a lost mark: a book out is listed as out.
        // A held copy names the reader it is kept for.
        const QString keptFor = held->value(bookNumber);
        // The checks run in order: on loan, then lost, then held, then on the shelf. A lost-marked
        // book that is on loan is listed as on loan, with its holder.
        const QString state = !holder.isEmpty()          ? u"借出"_s
            : statuses->value(bookNumber) == kLostStatus ? kLostStatus
            : !keptFor.isEmpty()                         ? u"预约保留"_s
                                                         : u"在架"_s;
        // The last column names the borrower, or the reader a held copy is kept for, or stays
        // empty.
        fields << state << (holder.isEmpty() ? keptFor : holder);
        table.row(fields);
        ++listed;
    }
    // A lock found while reading rows gives a data fault after some rows may already have been
    // printed.
    if (run.database().wasBusy())
        return run.dataFault({});
    // Asked for particular books and none is there: the lookup failed.
    if (listed == 0 && !(title.isEmpty() && number.isEmpty() && barcode.isEmpty()))
        return run.refused(number.isEmpty() ? u"没有符合条件的图书"_s : u"无该图书编号！"_s);
    // An unfiltered listing of an empty library still succeeds, with only the header row.
    return kDone;
}

int readers(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    const QString className = run.value(u"class"_s);
    const std::optional<QList<ReaderRecord>> all = ReadersTable(run.database()).all();
    if (!all)
        return run.dataFault(u"无法读取读者数据"_s);
    TsvWriter table(run.out());
    table.row({column::kClass, column::kName, column::kCardNumber, u"在借数量"_s});
    for (const ReaderRecord &reader : *all) {
        // isSet is checked rather than the value, so "--class" with an empty value lists only
        // readers whose class is empty.
        if (run.isSet(u"class"_s) && reader.className != className)
            continue;
        const QStringList loans = loanItems(reader.bookNumbers);
        // The no-loans marker is not counted as a loan: items {"0"} give 0, and two book numbers
        // give 2.
        const qsizetype count = loans.size() - loans.count(kNoLoansMarker); // "0" is no loan
        table.row({reader.className, reader.name, reader.cardNumber, QString::number(count)});
    }
    return kDone;
}

int report(CommandRun &run)
{
    // The year is checked before the library is opened, so a wrong year never touches the data.
    const std::optional<int> year = run.yearAt(0);
    if (!year)
        return kUsage;
    if (!run.openLibrary())
        return kDataFault;
    // The report's columns come from the fourth table definition, and the same list sets both the
    // query and the header.
    const QStringList columns = tableColumns(libraryTables().at(3));
    std::optional<TableRows> rows = ReportTable(run.database()).year(*year, columns);
    if (!rows)
        return run.dataFault(u"无法读取借阅报表"_s);
    const qsizetype lentOn = columns.indexOf(column::kLentOn);
    const qsizetype returnedOn = columns.indexOf(column::kReturnedOn);
    TsvWriter table(run.out());
    table.row(columns);
    while (rows->next()) {
        QStringList fields = rows->values();
        // Only the loan and return dates are rewritten as YYYY-MM-DD; every other field is printed
        // as stored.
        fields[lentOn] = isoDate(fields[lentOn]);
        fields[returnedOn] = isoDate(fields[returnedOn]);
        table.row(fields);
    }
    if (run.database().wasBusy())
        return run.dataFault({});
    return kDone;
}

} // namespace

QList<Command> listCommands()
{
    // Each entry gives a name, the argument text, a summary, options (name, value name,
    // description), the exact count of positional arguments, and the function to run.
    return {
        {u"books"_s,
         {},
         u"列出图书（与搜索图书页相同的查找），含状态与借阅者"_s,
         {{u"title"_s, u"书名"_s, u"书名中含有此文字"_s},
          {u"number"_s, u"图书编号"_s, u"图书编号完全相同"_s},
          {u"barcode"_s, u"条形码"_s, u"条形码完全相同"_s}},
         0,
         books},
        {u"readers"_s,
         {},
         u"列出读者：班别、姓名、借书证号、在借数量"_s,
         {{u"class"_s, u"班别"_s, u"只列出此班别的读者"_s}},
         0,
         readers},
        {u"report"_s, u"年份"_s, u"列出一年的借阅报表"_s, {}, 1, report},
    };
}

} // namespace songtao::cli
