#pragma once

#include "circulation/loandisplay.h"

#include <QList>

namespace songtao {

class ProgressiveTable;

// A reader's loans in a list of the pages: book, title, lending date, due
// date, days left; overdue rows stand out.
void fillLoanList(ProgressiveTable &list, const QList<LoanRow> &rows);

} // namespace songtao
