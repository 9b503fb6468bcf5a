/*
 * Turns an import's report into the lines shown to the librarian, one per left-out row or loan,
 * and names the text file those lines are saved to beside the workbook.
 */
#include "transfer/importreport.h"

#include "common/numbertext.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QStringList importReportLines(const ImportReport &report, const QString &keyName)
{
    QStringList lines;
    for (const SkippedRow &row : report.skipped) {
        // A row without a key gets the shorter form, with neither the key's name nor the key in
        // brackets.
        if (row.key.isEmpty())
            lines << u"第 "_s + integerText(row.sheetRow) + u' ' + report.placeName + u"："_s
                    + row.reason;
        else
            lines << u"第 "_s + integerText(row.sheetRow) + u' ' + report.placeName + u"（"_s
                    + keyName + u' ' + row.key + u"）："_s + row.reason;
    }
    // Loan lines always say 行 and the card number, whatever placeName and keyName hold.
    for (const SkippedLoan &loan : report.skippedLoans)
        lines << u"第 "_s + integerText(loan.sheetRow) + u" 行（借书证号 "_s + loan.cardNumber
                + u"）的借阅 "_s + loan.bookNumber + u"："_s + loan.reason;
    return lines;
}

QString importReportPath(const QString &workbook)
{
    const QFileInfo file(workbook);
    // completeBaseName drops only the last suffix, so /d/a.b.xlsx gives /d/a.b-未导入的行.txt.
    return file.absolutePath() + u'/' + file.completeBaseName() + u"-未导入的行.txt"_s;
}

} // namespace songtao
