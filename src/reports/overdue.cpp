/*
 * Builds the list of overdue loans from the register and the loan enquiry's rows, then derives
 * class subsets, class lists, totals and table forms from that sorted list. overdueLoans reads
 * readers, due dates and renewals, keeps each row the enquiry marks overdue, and sorts by class,
 * name and lending date. overdueCells is the one source of column values, and overdueFields and
 * overdueSheet both go through it, so texts, cells and sheet stay in step with overdueHeadings.
 */
#include "reports/overdue.h"

#include "circulation/duedates.h"
#include "circulation/loandisplay.h"
#include "circulation/renewal.h"
#include "common/classorder.h"
#include "common/datetimetext.h"
#include "store/readerrecord.h"
#include "store/readerstable.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

std::optional<QList<OverdueLoan>> overdueLoans(Database &database, QDate today)
{
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    // Only a failure to read the readers gives nothing.
    if (!readers)
        return std::nullopt;
    const DueDates dueDates = readDueDates(database);
    // Renewals that cannot be read count as none, so each loan's renewal count is then 0.
    const QList<RenewalRecord> renewals =
        RenewalsTable(database).all().value_or(QList<RenewalRecord>());
    QList<OverdueLoan> loans;
    for (const ReaderRecord &reader : *readers) {
        // The enquiry's own rows and rule, so that a loan is listed here
        // exactly when the enquiry marks it overdue.
        for (const LoanRow &row : loanRows(reader, today, dueDates)) {
            if (!isOverdue(row))
                continue;
            // Only the dates are kept, so overdue days count calendar days: due on the 1st and
            // checked on the 4th gives 3.
            const QDate lentOn = parseDateTimeText(row.lendingDate).date();
            const QDate dueOn = parseDateTimeText(row.dueDate).date();
            loans.append(
                {reader.className, reader.name, reader.cardNumber, row.bookNumber, row.title,
                 lentOn, dueOn, static_cast<int>(dueOn.daysTo(today)),
                 loanRenewals(renewals, row.bookNumber, reader.cardNumber, row.lendingDate).count});
        }
    }
    // The sort is stable, so a pupil's loans of one day keep the order loanRows gave them.
    std::stable_sort(loans.begin(), loans.end(), [](const OverdueLoan &a, const OverdueLoan &b) {
        if (a.className != b.className)
            return classBefore(a.className, b.className);
        // QString::compare orders by code units, not by locale collation.
        if (const int byName = a.name.compare(b.name))
            return byName < 0;
        return a.lentOn < b.lentOn;
    });
    return loans;
}

QList<OverdueLoan> overdueOfClass(const QList<OverdueLoan> &loans, const QString &className)
{
    QList<OverdueLoan> ofClass;
    for (const OverdueLoan &loan : loans)
        if (loan.className == className)
            ofClass.append(loan);
    return ofClass;
}

QStringList overdueClasses(const QList<OverdueLoan> &loans)
{
    QStringList classes;
    for (const OverdueLoan &loan : loans)
        if (classes.isEmpty() || classes.constLast() != loan.className)
            classes.append(loan.className);
    // Runs of one class are already collapsed above; removeDuplicates keeps each class at its
    // first place, so an unsorted list keeps the order of first appearance.
    classes.removeDuplicates(); // only when the list was not in class order
    return classes;
}

OverdueTotals overdueTotals(const QList<OverdueLoan> &loans)
{
    // Card numbers tell pupils apart; two pupils of one name are two.
    QSet<QString> cards;
    // Loans with an empty card number all count as one reader.
    for (const OverdueLoan &loan : loans)
        cards.insert(loan.cardNumber);
    return {static_cast<int>(loans.size()), static_cast<int>(cards.size())};
}

QStringList overdueHeadings()
{
    return {u"班别"_s,     u"姓名"_s,       u"借书证号"_s, u"图书编号"_s, u"书名"_s,
            u"借书日期"_s, u"应还书日期"_s, u"逾期天数"_s, u"续借次数"_s};
}

TableRow overdueCells(const OverdueLoan &loan)
{
    return {TableCell::ofText(loan.className),  TableCell::ofText(loan.name),
            TableCell::ofText(loan.cardNumber), TableCell::ofText(loan.bookNumber),
            TableCell::ofText(loan.title),      TableCell::ofDate(loan.lentOn),
            TableCell::ofDate(loan.dueOn),      TableCell::ofNumber(loan.daysOverdue),
            TableCell::ofNumber(loan.renewals)};
}

QStringList overdueFields(const OverdueLoan &loan)
{
    QStringList fields;
    // The texts are the cells' own display texts, so dates and numbers read as the cells show
    // them.
    for (const TableCell &cell : overdueCells(loan))
        fields << cell.displayText();
    return fields;
}

TableSheet overdueSheet(const QList<OverdueLoan> &loans)
{
    // The headings row comes first, so n loans make n + 1 rows, as reserved below.
    TableSheet sheet{u"逾期图书"_s, {textRow(overdueHeadings())}};
    sheet.rows.reserve(loans.size() + 1);
    for (const OverdueLoan &loan : loans)
        sheet.rows << overdueCells(loan);
    return sheet;
}

} // namespace songtao
