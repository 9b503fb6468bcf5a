/*
 * Turns a ReadingStats into TableSheets, one per statistics table, each named after its sheet and
 * starting with a heading row of text cells. Counts and places go in as number cells through
 * count(), while names and book and card numbers go in as text cells, so an export writes each as
 * a cell of its kind. The page fills its tables from these same sheets and takes its headings from
 * them run on empty statistics. statsTables gathers all six in the page's tab order.
 */
#include "reports/statstables.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Headings shared by several sheets, spelled the same in each.
const QString kLendings = u"借阅次数"_s;
const QString kRenewals = u"续借次数"_s;

TableCell count(int value)
{
    return TableCell::ofNumber(value);
}

TableCell text(const QString &value)
{
    return TableCell::ofText(value);
}

} // namespace

TableSheet classLendingsTable(const ReadingStats &stats)
{
    TableSheet table{u"各班借阅"_s,
                     {textRow({u"班别"_s, kLendings, u"借书人数"_s, u"读者人数"_s, kRenewals})}};
    for (const ClassLendings &entry : stats.classes)
        table.rows << TableRow{text(entry.className), count(entry.lendings), count(entry.borrowers),
                               count(entry.readers), count(entry.renewals)};
    return table;
}

TableSheet monthLendingsTable(const ReadingStats &stats)
{
    // A month is no day: it stays the text the page shows.
    TableSheet table{u"每月借阅"_s, {textRow({u"月份"_s, kLendings, kRenewals})}};
    for (const MonthLendings &month : stats.months)
        table.rows << TableRow{text(month.month.toString(u"yyyy-MM"_s)), count(month.lendings),
                               count(month.renewals)};
    return table;
}

TableSheet topTitlesTable(const ReadingStats &stats, int top)
{
    TableSheet table{u"热门书名"_s, {textRow({u"名次"_s, u"书名"_s, kLendings, kRenewals})}};
    // Stops at whichever ends first, the list or `top`; a `top` of 0 or less leaves only the
    // headings. Places count from 1 in the order stats.titles holds.
    for (int i = 0; i < stats.titles.size() && i < top; ++i)
        table.rows << TableRow{count(i + 1), text(stats.titles[i].title),
                               count(stats.titles[i].lendings), count(stats.titles[i].renewals)};
    return table;
}

TableSheet topBooksTable(const ReadingStats &stats, int top)
{
    TableSheet table{u"热门图书"_s,
                     {textRow({u"名次"_s, u"图书编号"_s, u"书名"_s, kLendings, kRenewals})}};
    // Same limit and placing as the titles, with the book number as text beside the title.
    for (int i = 0; i < stats.books.size() && i < top; ++i)
        table.rows << TableRow{count(i + 1), text(stats.books[i].bookNumber),
                               text(stats.books[i].title), count(stats.books[i].lendings),
                               count(stats.books[i].renewals)};
    return table;
}

TableSheet topReadersTable(const ReadingStats &stats, const QString &className, int top)
{
    TableSheet table{u"阅读之星"_s, {textRow({u"名次"_s, u"班别"_s, u"姓名"_s, kLendings})}};
    // The class filter and the length limit are left to topReaders; places count from 1 down the
    // list it returns.
    const QList<ReaderLendings> readers = topReaders(stats.readers, className, top);
    for (int i = 0; i < readers.size(); ++i)
        table.rows << TableRow{count(i + 1), text(readers[i].className), text(readers[i].name),
                               count(readers[i].lendings)};
    return table;
}

TableSheet idleReadersTable(const ReadingStats &stats)
{
    TableSheet table{u"未借书读者"_s, {textRow({u"班别"_s, u"姓名"_s, u"借书证号"_s})}};
    for (const IdleReader &reader : stats.idle)
        table.rows << TableRow{text(reader.className), text(reader.name), text(reader.cardNumber)};
    return table;
}

QList<TableSheet> statsTables(const ReadingStats &stats, const QString &readerClass, int topCount)
{
    // In the page's tab order, so the workbook's sheets follow its tabs.
    return {classLendingsTable(stats),
            monthLendingsTable(stats),
            topTitlesTable(stats, topCount),
            topBooksTable(stats, topCount),
            topReadersTable(stats, readerClass, topCount),
            idleReadersTable(stats)};
}

} // namespace songtao
