#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace songtao {

class Database;

// Inside the caller's write transaction: returns every listed book that is
// out, whoever holds it, exactly as the counter's return of each in turn
// would (the holder's loan strings lose the book's first item, its report
// rows get `today` as their return date, 借出数据 marks it back, its due date
// and any lost mark go), in a few statements for the whole list: a stock-
// taking may bring back thousands at once, and a return per book would
// read every table once per book. Books not out are left alone. The books
// returned in `returned`, in the order listed; false with the reason in
// `failure` when a statement failed (the caller rolls back).
bool returnAllOut(Database &database, QDate today, const QStringList &bookNumbers,
                  QStringList &returned, QString &failure);

} // namespace songtao
