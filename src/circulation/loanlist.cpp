/*
 * Fills a ProgressiveTable with a reader's loan rows and highlights each overdue one.
 */
#include "circulation/loanlist.h"

#include "widgets/progressivetable.h"

namespace songtao {

void fillLoanList(ProgressiveTable &list, const QList<LoanRow> &rows)
{
    list.clear();
    for (const LoanRow &row : rows)
        list.append({row.bookNumber, row.title, row.lendingDate, row.dueDate, row.daysLeft});
    list.finish();
    // Highlighting comes after finish() and uses the same row index as the append order.
    for (int i = 0; i < rows.size(); ++i)
        list.model().setHighlighted(i, isOverdue(rows[i]));
}

} // namespace songtao
