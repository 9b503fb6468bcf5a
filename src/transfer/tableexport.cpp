#include "transfer/tableexport.h"

#include "common/numbertext.h"
#include "common/statusview.h"
#include "store/database.h"
#include "store/tablerows.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ExportResult exportRows(Database &database, std::optional<TableRows> rows,
                        WorkbookTemplate workbookTemplate, bool stopWhenEmpty, const QString &path,
                        StatusView &view)
{
    // Appending to an old workbook that could not be replaced would mix the
    // export with stale rows.
    WorkbookLink link;
    if (!writeTemplate(workbookTemplate, path) || !link.connect(path))
        return ExportResult::NotConnected;
    if (!rows || !rows->count())
        return ExportResult::QueryFailed;
    const int total = rows->total();
    if (total <= 0 && stopWhenEmpty)
        return ExportResult::NoRows;

    const QString sheet = templateSheetName(workbookTemplate);
    const QStringList headings = templateHeadings(workbookTemplate);
    const QString ofTotal = u'/' + integerText(total);

    // The transaction only gives the reading one consistent view of the
    // table; nothing is written to the database.
    database.beginTransaction();
    for (int i = 1; i <= total && rows->next(); ++i) {
        QList<QPair<QString, QString>> row;
        row.reserve(headings.size());
        for (qsizetype c = 0; c < headings.size(); ++c)
            row.append({headings[c], rows->value(c)});
        if (!link.insertRow(sheet, row)) {
            database.commitTransaction();
            return ExportResult::InsertFailed;
        }
        view.showStatus(integerText(i) + ofTotal);
    }
    const bool written = link.disconnect();
    database.commitTransaction();
    return written ? ExportResult::Exported : ExportResult::WriteFailed;
}

} // namespace songtao
