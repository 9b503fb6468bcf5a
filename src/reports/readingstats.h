#pragma once

#include "reports/lendingattribution.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// Days from `from` to `to`, both included.
struct DateRange
{
    QDate from;
    QDate to;

    bool isValid() const { return from.isValid() && to.isValid() && from <= to; }
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

// The school term `today` falls in, up to `today`: terms begin on
// 1 September and on 1 March.
DateRange currentTerm(QDate today);

// A renewal (续借记录) is counted by the day it was made and never as a
// lending: the loan it renews was counted once, when it was lent.
struct BookLendings
{
    QString bookNumber;
    QString title;
    int lendings = 0;
    int renewals = 0;
};
struct TitleLendings
{
    QString title;
    int lendings = 0;
    int renewals = 0;
};
struct ReaderLendings
{
    QString className;
    QString name;
    int lendings = 0;
};
struct ClassLendings
{
    QString className;
    int lendings = 0;
    int borrowers = 0; // distinct borrowers with a lending in the range
    int readers = 0; // registered readers of the class
    int renewals = 0; // by the class its reader is in now
};
struct MonthLendings
{
    QDate month; // its first day
    int lendings = 0;
    int renewals = 0;
};
struct IdleReader
{
    QString className;
    QString name;
    QString cardNumber;
};

// What the lendings of a range say, every list complete (pages cut the top
// ones from it).
struct ReadingStats
{
    DateRange range;
    QList<BookLendings> books; // most lent first, ties by book number
    QList<TitleLendings> titles; // most lent first, ties by title
    QList<ReaderLendings> readers; // most lent first, ties by class, then name
                                   // (two readers of one class and name are two)
    QList<ClassLendings> classes; // by class; kUnknownClass last
    QList<MonthLendings> months; // every month of the range, in order
    QList<IdleReader> idle; // by class, then name, then card number
    int lendings = 0;
    int renewals = 0;
};

// Counts the lendings of `range` in 借阅报表 (by 借书日期), each for the
// reader who made it (see LendingAttribution), and the renewals made in
// `range`; a book or title renewed but not lent in the range is listed with
// no lendings. Nothing when a table cannot be read.
std::optional<ReadingStats> readingStats(Database &database, DateRange range);

// The first `count` readers of one class (of all classes for an empty
// `className`), in the list's order.
QList<ReaderLendings> topReaders(const QList<ReaderLendings> &readers, const QString &className,
                                 int count);

} // namespace songtao
