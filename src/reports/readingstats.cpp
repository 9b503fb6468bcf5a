#include "reports/readingstats.h"

#include "store/database.h"
#include "store/readerrecord.h"
#include "store/readerstable.h"
#include "store/reporttable.h"
#include "store/schema.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

QString classOrUnknown(const QString &className)
{
    return className.trimmed().isEmpty() ? kUnknownClass : className;
}

// Classes in text order, the unknown ones last.
bool classBefore(const QString &a, const QString &b)
{
    if ((a == kUnknownClass) != (b == kUnknownClass))
        return b == kUnknownClass;
    return a < b;
}

} // namespace

DateRange currentTerm(QDate today)
{
    if (today.month() >= 9)
        return {QDate(today.year(), 9, 1), today};
    if (today.month() >= 3)
        return {QDate(today.year(), 3, 1), today};
    return {QDate(today.year() - 1, 9, 1), today};
}

BorrowerClasses::BorrowerClasses(const QList<ReaderRecord> &readers)
{
    QSet<QString> classes;
    for (const ReaderRecord &reader : readers) {
        // The first reader of a text wins, as the first row of a card does.
        const QString text = reader.className + u' ' + reader.name;
        if (!m_registered.contains(text))
            m_registered.insert(text, {classOrUnknown(reader.className), reader.name});
        if (!reader.className.trimmed().isEmpty())
            classes.insert(reader.className);
    }
    m_classes = classes.values();
    std::sort(m_classes.begin(), m_classes.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
}

Borrower BorrowerClasses::split(const QString &borrower) const
{
    if (const auto found = m_registered.constFind(borrower); found != m_registered.constEnd())
        return *found;
    for (const QString &className : m_classes)
        if (borrower.size() > className.size() && borrower.startsWith(className)
            && borrower.at(className.size()) == u' ')
            return {className, borrower.mid(className.size() + 1)};
    const qsizetype space = borrower.lastIndexOf(u' ');
    if (space < 0)
        return {kUnknownClass, borrower};
    return {classOrUnknown(borrower.left(space)), borrower.mid(space + 1)};
}

std::optional<ReadingStats> readingStats(Database &database, DateRange range)
{
    ReadingStats stats;
    stats.range = range;
    ReadersTable readersTable(database);
    ReportTable report(database);
    const std::optional<QList<ReaderRecord>> register_ = readersTable.all();
    std::optional<TableRows> books = report.lendingsPerBook(range.from, range.to);
    std::optional<TableRows> titles = report.lendingsPerTitle(range.from, range.to);
    std::optional<TableRows> borrowers = report.lendingsPerBorrower(range.from, range.to);
    std::optional<TableRows> months = report.lendingsPerMonth(range.from, range.to);
    std::optional<TableRows> idle = readersTable.withoutLendings(range.from, range.to);
    if (!register_ || !books || !titles || !borrowers || !months || !idle)
        return std::nullopt;

    while (books->next())
        stats.books.append({books->value(0), books->value(1), books->value(2).toInt()});
    // Book numbers in text order, as everywhere else in the program.
    std::stable_sort(
        stats.books.begin(), stats.books.end(), [](const BookLendings &a, const BookLendings &b) {
            return a.lendings != b.lendings ? a.lendings > b.lendings : a.bookNumber < b.bookNumber;
        });
    while (titles->next())
        stats.titles.append({titles->value(0), titles->value(1).toInt()});
    std::stable_sort(stats.titles.begin(), stats.titles.end(),
                     [](const TitleLendings &a, const TitleLendings &b) {
                         return a.lendings != b.lendings ? a.lendings > b.lendings
                                                         : a.title < b.title;
                     });

    const BorrowerClasses split(*register_);
    QHash<QString, ClassLendings> classes;
    const auto classEntry = [&](const QString &className) -> ClassLendings & {
        auto found = classes.find(className);
        if (found == classes.end())
            found = classes.insert(className, {className, 0, 0, 0});
        return *found;
    };
    QHash<QString, qsizetype> readerIndex; // class and name: place in stats.readers
    while (borrowers->next()) {
        const Borrower who = split.split(borrowers->value(0));
        const int lendings = borrowers->value(1).toInt();
        stats.lendings += lendings;
        ClassLendings &entry = classEntry(who.className);
        entry.lendings += lendings;
        // Texts can split alike (" 甲" and "甲" are both 甲 of no known
        // class): one row and one borrower.
        const QString key = who.className + QChar(0) + who.name;
        if (const auto found = readerIndex.constFind(key); found != readerIndex.constEnd()) {
            stats.readers[*found].lendings += lendings;
        } else {
            readerIndex.insert(key, stats.readers.size());
            stats.readers.append({who.className, who.name, lendings});
            ++entry.borrowers;
        }
    }
    std::stable_sort(stats.readers.begin(), stats.readers.end(),
                     [](const ReaderLendings &a, const ReaderLendings &b) {
                         if (a.lendings != b.lendings)
                             return a.lendings > b.lendings;
                         if (a.className != b.className)
                             return classBefore(a.className, b.className);
                         return a.name < b.name;
                     });
    for (const ReaderRecord &reader : *register_)
        ++classEntry(classOrUnknown(reader.className)).readers;
    stats.classes = classes.values();
    std::sort(stats.classes.begin(), stats.classes.end(),
              [](const ClassLendings &a, const ClassLendings &b) {
                  return classBefore(a.className, b.className);
              });

    QHash<int, int> perMonth;
    while (months->next())
        perMonth.insert(months->value(0).toInt(), months->value(1).toInt());
    for (QDate month(range.from.year(), range.from.month(), 1); month <= range.to;
         month = month.addMonths(1))
        stats.months.append({month, perMonth.value(month.year() * 100 + month.month())});

    while (idle->next())
        stats.idle.append({classOrUnknown(idle->value(0)), idle->value(1), idle->value(2)});
    std::stable_sort(stats.idle.begin(), stats.idle.end(),
                     [](const IdleReader &a, const IdleReader &b) {
                         if (a.className != b.className)
                             return classBefore(a.className, b.className);
                         if (a.name != b.name)
                             return a.name < b.name;
                         return a.cardNumber < b.cardNumber;
                     });
    if (database.wasBusy())
        return std::nullopt;
    return stats;
}

QList<ReaderLendings> topReaders(const QList<ReaderLendings> &readers, const QString &className,
                                 int count)
{
    QList<ReaderLendings> top;
    for (const ReaderLendings &reader : readers) {
        if (top.size() >= count)
            break;
        if (className.isEmpty() || reader.className == className)
            top.append(reader);
    }
    return top;
}

} // namespace songtao
