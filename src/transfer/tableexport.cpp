#include "transfer/tableexport.h"

#include "common/atomicfile.h"
#include "common/numbertext.h"
#include "common/statusview.h"
#include "store/database.h"
#include "store/tablerows.h"
#include "transfer/templates.h"
#include "workbook/anyworkbook.h"
#include "workbook/workbooklink.h"
#include "workbook/xlsxstream.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

namespace {

// An .xlsx sheet holds a million rows: they go straight from the query into
// the workbook writer and the finished file into `out`, so no more than a
// row is held (a million books held as a sheet and then as a file took
// 2.3 GB). An .xls sheet holds 65,536 rows at most and goes through the link.
ExportResult streamXlsx(TableRows &rows, int total, const QString &sheet,
                        const QStringList &headings, AtomicFileWriter &out, StatusView &view)
{
    xlsx::TextSheetStream stream;
    if (!stream.open(sheet, headings))
        return ExportResult::NotConnected;
    const QString ofTotal = u'/' + integerText(total);
    QStringList values;
    for (int i = 1; i <= total && rows.next(); ++i) {
        values.clear();
        for (qsizetype c = 0; c < headings.size(); ++c)
            values << rows.value(c);
        if (!stream.appendRow(values))
            return ExportResult::InsertFailed;
        view.showStatus(integerText(i) + ofTotal);
    }
    const bool written =
        stream.finish([&out](QByteArrayView chunk) { return out.write(chunk); }) && out.commit();
    return written ? ExportResult::Exported : ExportResult::WriteFailed;
}

} // namespace

ExportResult exportRows(Database &database, std::optional<TableRows> rows,
                        WorkbookTemplate workbookTemplate, bool stopWhenEmpty, const QString &path,
                        StatusView &view)
{
    // The template and the rows are put together in memory and written to a
    // temporary file beside the chosen one, which is replaced only once the
    // whole workbook is there: a full disk or a failed row leaves the chosen
    // file as it was. The temporary file is made first, so a destination
    // that cannot be written fails before anything is read.
    const QByteArray templateFile = templateFileFor(workbookTemplate, path);
    AtomicFileWriter out;
    WorkbookLink link;
    if (templateFile.isEmpty() || !out.open(path) || !link.connectInMemory(templateFile))
        return ExportResult::NotConnected;
    // A table that cannot be read, or has nothing to export, leaves the bare
    // template.
    const auto bareTemplate = [&](ExportResult result) {
        return out.write(templateFile) && out.commit() ? result : ExportResult::WriteFailed;
    };
    if (!rows || !rows->count())
        return bareTemplate(ExportResult::QueryFailed);
    const int total = rows->total();
    if (total <= 0 && stopWhenEmpty)
        return bareTemplate(ExportResult::NoRows);
    // Known before a row is written, so the chosen file is left as it was.
    const WorkbookFormat format = formatForName(path);
    if (format == WorkbookFormat::Xls && qint64(total) + 1 > qint64(maxSheetRows(format)))
        return ExportResult::TooManyRowsForXls;

    const QString sheet = templateSheetName(workbookTemplate);
    const QStringList headings = templateHeadings(workbookTemplate);
    const QString ofTotal = u'/' + integerText(total);

    // The transaction only gives the reading one consistent view of the
    // table; nothing is written to the database.
    database.beginTransaction();
    if (format == WorkbookFormat::Xlsx) {
        const ExportResult result = streamXlsx(*rows, total, sheet, headings, out, view);
        database.commitTransaction();
        return result;
    }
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
    database.commitTransaction();
    const QByteArray whole = link.takeWorkbook();
    const bool written = !whole.isEmpty() && out.write(whole) && out.commit();
    return written ? ExportResult::Exported : ExportResult::WriteFailed;
}

} // namespace songtao
