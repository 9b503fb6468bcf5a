#pragma once

struct sqlite3;

namespace songtao {

// Registers lent_day(text): the day a stored date text names, as the integer
// yyyymmdd, or NULL when the text is no date. Dates are stored as texts like
// "2016年3月21日", which neither sort nor compare as days; statements that
// select lendings by date compare lent_day() instead. The text is read by
// the program's one date reader, so a date counts here exactly when the
// pages read it as one.
bool registerLendingDay(sqlite3 *connection);

} // namespace songtao
