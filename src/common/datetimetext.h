#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace songtao {

// The one text form of dates and times, e.g. 2016年3月21日15时40分6秒;
// the time part shrinks as its trailing fields are zero and vanishes at
// midnight. Dates outside 1 January 100 .. 31 December 9999 are written as
// those limits.
QString dateTimeText(const QDateTime &moment);

// The date alone: 2016年3月21日.
QString dateText(QDate date);

// Reads a date or date-time text back. Full-width digits and separators are
// accepted, as are "-", ".", "/" and ":" in place of the Chinese separators.
// Anything that does not fit, or names a day that does not exist, gives
// 1 January 100 (see invalidDateTime()).
QDateTime parseDateTimeText(const QString &text);

// What parseDateTimeText() gives for a text that does not fit.
QDateTime invalidDateTime();

// The years a date may have where one is typed or imported: those of a
// school library's books, pupils and lendings, with room on either side.
// Year 1 was taken and printed in the lending report as 100年1月1日.
inline constexpr int kFirstEnteredYear = 1900;
inline constexpr int kLastEnteredYear = 2199;
bool isEnteredDateInRange(QDate date);
// A text written as a date (as parseDateTimeText() reads one) whose year
// lies outside those years, year 1 included: parseDateTimeText() takes
// such a text for no date at all, as it does "下周", which is not this.
bool isDateOutOfEnteredRange(const QString &text);

// What a librarian is told of a date `text` outside those years.
QString dateOutOfRangeText(const QString &text);

// Whole seconds from `from` to `to`, any fraction dropped.
qint64 elapsedWholeSeconds(const QDateTime &from, const QDateTime &to);

} // namespace songtao
