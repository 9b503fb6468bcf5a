#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Database;

struct ReportRow
{
    QString bookNumber;
    QString title;
    QString borrower;
    QString lentOn;
    QString returnedOn;

    friend bool operator==(const ReportRow &, const ReportRow &) = default;
};

// The lendings of the year the text names (read as the year box reads it),
// in lending order; nothing when the query fails.
std::optional<QList<ReportRow>> readReport(Database &database, const QString &yearText);

} // namespace songtao
