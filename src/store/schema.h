#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

// The library's database file, in the library's folder.
inline const QString kDatabaseFileName = QStringLiteral("数据库.sdb");

// Table names of the library's database file. Files written by earlier
// installs use exactly these names, so they never change.
inline const QString kReaderTable = QStringLiteral("读者数据");
inline const QString kBookTable = QStringLiteral("图书数据");
inline const QString kLentTable = QStringLiteral("借出数据");
inline const QString kReportTable = QStringLiteral("借阅报表");

// The one marker of "no loans": the whole loan string of a reader without
// books, and the borrower of a returned book in the lent-out table.
inline const QString kNoLoansMarker = QStringLiteral("0");

// Column names, as the tables were created by every version.
namespace column {
// 读者数据
inline const QString kClass = QStringLiteral("班别");
inline const QString kName = QStringLiteral("姓名");
inline const QString kCardNumber = QStringLiteral("借书证号");
inline const QString kBookNumbers = QStringLiteral("图书编号串");
inline const QString kLendingDates = QStringLiteral("日期编号串");
inline const QString kTitles = QStringLiteral("书名串");
// 图书数据 (and the two other tables that name a book)
inline const QString kBarcode = QStringLiteral("条形码");
inline const QString kBookNumber = QStringLiteral("图书编号");
inline const QString kTitle = QStringLiteral("书名");
inline const QString kAuthor = QStringLiteral("著译者");
inline const QString kShelf = QStringLiteral("书架名称");
// 借阅报表
inline const QString kYear = QStringLiteral("年份");
inline const QString kBorrower = QStringLiteral("借阅者");
inline const QString kLentOn = QStringLiteral("借书日期");
inline const QString kReturnedOn = QStringLiteral("还书日期");
} // namespace column

// A table as the set-up creates it: comma-separated column names and sizes,
// and the message shown when it cannot be made ready.
struct TableLayout
{
    QString name;
    QString columnNames;
    QString columnSizes;
    QString failureMessage;
};

// The four tables in the order they are checked at set-up.
const QList<TableLayout> &libraryTables();

// The book table's sixteen columns, in their stored order.
const QStringList &bookColumns();
// The reader table's six columns, in their stored order.
const QStringList &readerColumns();
// The lending report's columns after the year, in their stored order.
const QStringList &reportColumns();
// A table's columns as the set-up creates them.
QStringList tableColumns(const TableLayout &table);

} // namespace songtao
