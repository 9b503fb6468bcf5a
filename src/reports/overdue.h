#pragma once

#include "workbook/tablesheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// One loan past its due date, as the loan enquiry shows it overdue.
struct OverdueLoan
{
    QString className;
    QString name;
    QString cardNumber;
    QString bookNumber;
    QString title;
    QDate lentOn;
    QDate dueOn;
    int daysOverdue = 0;
    int renewals = 0; // times the loan was renewed

    friend bool operator==(const OverdueLoan &, const OverdueLoan &) = default;
};

// Every overdue loan of the register as of `today`, under the school's loan
// period, ordered by class (school-year order, see compareClasses), name and
// lending date (a pupil's loans of one day in lending order). Nothing when the readers cannot be
// read.
std::optional<QList<OverdueLoan>> overdueLoans(Database &database, QDate today);

// The loans of one class (of the pupils without one for an empty text).
QList<OverdueLoan> overdueOfClass(const QList<OverdueLoan> &loans, const QString &className);

// The classes that have overdue loans, in the list's order.
QStringList overdueClasses(const QList<OverdueLoan> &loans);

// Overdue books and the pupils holding them, of a class or of the school.
struct OverdueTotals
{
    int books = 0;
    int readers = 0;
};
OverdueTotals overdueTotals(const QList<OverdueLoan> &loans);

// The columns of the list, in the order pages, exports and the command show
// them, and one loan's values under them: as cells (the days a number, the
// dates days) and as texts (dates as YYYY-MM-DD).
QStringList overdueHeadings();
TableRow overdueCells(const OverdueLoan &loan);
QStringList overdueFields(const OverdueLoan &loan);

// The loans as the sheet 逾期图书 of an export, headings first.
TableSheet overdueSheet(const QList<OverdueLoan> &loans);

} // namespace songtao
