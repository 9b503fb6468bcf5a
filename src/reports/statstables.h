#pragma once

#include "reports/readingstats.h"
#include "workbook/tablesheet.h"

#include <QList>
#include <QString>

namespace songtao {

// Rows of the top lists (titles, books, readers).
inline constexpr int kTopListLength = 20;

// The tables of the reading statistics, each named as its sheet of an
// export and holding its headings first, with counts and places as numbers:
// what the statistics page shows and what its export writes.
TableSheet classLendingsTable(const ReadingStats &stats);
TableSheet monthLendingsTable(const ReadingStats &stats);
// The first `count` titles and books.
TableSheet topTitlesTable(const ReadingStats &stats, int count);
TableSheet topBooksTable(const ReadingStats &stats, int count);
// The first `count` readers of one class (of all classes for an empty text).
TableSheet topReadersTable(const ReadingStats &stats, const QString &className, int count);
TableSheet idleReadersTable(const ReadingStats &stats);

// Every table above, in that order: one sheet each.
QList<TableSheet> statsTables(const ReadingStats &stats, const QString &readerClass, int topCount);

} // namespace songtao
