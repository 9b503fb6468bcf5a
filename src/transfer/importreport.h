#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

// How an import ended. Every ending but Imported stored nothing.
enum class ImportResult {
    Imported,
    NoFile, // no workbook was chosen
    NotAFile, // the path names no file: nothing there, a folder, a pipe
    BackupFailed,
    NotConnected, // the workbook could not be read
    QueryFailed, // no Sheet1, or no column with the key's heading
    NotSaved, // the database refused the rows or the commit
    TooLarge, // it would grow the file past the limit, and was not confirmed
};

// A sheet row the import left out, and why.
struct SkippedRow
{
    int sheetRow = 0; // as the spreadsheet numbers it, the headings being row 1
    QString key; // the row's book number or card number
    QString reason;

    friend bool operator==(const SkippedRow &, const SkippedRow &) = default;
};

// A loan item of an imported reader that was not imported with it, and why
// (the book is out already, or an earlier row of the sheet holds it).
struct SkippedLoan
{
    int sheetRow = 0;
    QString cardNumber;
    QString bookNumber;
    QString reason;

    friend bool operator==(const SkippedLoan &, const SkippedLoan &) = default;
};

struct ImportReport
{
    ImportResult result = ImportResult::Imported;
    int imported = 0;
    QList<SkippedRow> skipped;
    QList<SkippedLoan> skippedLoans;
    // What the file's places are called in the list: a workbook's rows, a
    // MARC file's records.
    QString placeName = QStringLiteral("行");
};

// One line per row (and per loan) an import left out, with the reason:
// "第 3 行（图书编号 0）：图书编号不能为“0”！", or "第 4 行：没有图书编号"
// for a row without a key. `keyName` names the row's key.
QStringList importReportLines(const ImportReport &report, const QString &keyName);

// Where the list of a workbook's left-out rows is saved: beside the
// workbook, named after it.
QString importReportPath(const QString &workbook);

} // namespace songtao
