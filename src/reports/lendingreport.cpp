/*
 * Copies one year's lending rows from the report table into ReportRow values, taking the five
 * columns in query order.
 */
#include "reports/lendingreport.h"

#include "common/numbertext.h"
#include "store/reporttable.h"

namespace songtao {

std::optional<QList<ReportRow>> readReport(Database &database, const QString &yearText)
{
    std::optional<TableRows> rows = ReportTable(database).year(textToInt(yearText));
    // A zero count gives nothing, as a failed query does, rather than an empty list.
    if (!rows || !rows->count())
        return std::nullopt;
    QList<ReportRow> report;
    report.reserve(rows->total());
    while (rows->next())
        report.append(
            {rows->value(0), rows->value(1), rows->value(2), rows->value(3), rows->value(4)});
    return report;
}

} // namespace songtao
