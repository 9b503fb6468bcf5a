/*
 * Supplies the empty, heading-only workbooks that exports start from, chosen by kind: a sheet
 * name, the heading list, and the workbook bytes. For a path in .xlsx format the workbook is built
 * from that sheet name and those headings. For any other path the carried .xls bytes are read from
 * a Qt resource, which is registered once on first use. writeTemplate joins these steps and writes
 * the file only when bytes were obtained.
 */
#include "transfer/templates.h"

#include "store/schema.h"
#include "workbook/anyworkbook.h"
#include "workbook/biffwriter.h"
#include "workbook/workbookfile.h"
#include "workbook/xlsxwriter.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

// The resources live in a static library: nothing else would pull them in.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace songtao {
namespace {

// An enum value outside the three kinds falls through to an empty path, and opening an empty path
// fails.
QString resourcePath(WorkbookTemplate kind)
{
    switch (kind) {
    case WorkbookTemplate::Books:
        return u":/templates/books.xls"_s;
    case WorkbookTemplate::Readers:
        return u":/templates/readers.xls"_s;
    case WorkbookTemplate::LendingReport:
        return u":/templates/report.xls"_s;
    }
    return {};
}

} // namespace

QString templateSheetName(WorkbookTemplate kind)
{
    // The book template has always carried its sheet name in lower case.
    return kind == WorkbookTemplate::Books ? u"sheet1"_s : u"Sheet1"_s;
}

QStringList templateHeadings(WorkbookTemplate kind)
{
    switch (kind) {
    case WorkbookTemplate::Books:
        return bookColumns();
    case WorkbookTemplate::Readers:
        return readerColumns();
    case WorkbookTemplate::LendingReport:
        return reportColumns();
    }
    return {};
}

QByteArray templateBytes(WorkbookTemplate kind)
{
    // A function-local static runs its initialiser once, so the resource is registered on the
    // first call only, before any file is opened.
    static const bool initialised = (initTemplateResources(), true);
    Q_UNUSED(initialised);
    QFile file(resourcePath(kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray buildTemplate(WorkbookTemplate kind)
{
    std::vector<xls::TextCell> cells;
    const QStringList headings = templateHeadings(kind);
    // Headings fill row 0 from column 0, so three headings become cells (0,0), (0,1) and (0,2), in
    // the list's order.
    for (qsizetype i = 0; i < headings.size(); ++i)
        cells.push_back({0, quint16(i), headings[i]});
    return xls::buildTextWorkbookFile(templateSheetName(kind), cells);
}

QByteArray templateFileFor(WorkbookTemplate kind, const QString &path)
{
    // Only a name whose format is recognised as Xlsx gets a built workbook; every other name,
    // including an unrecognised one, gets the .xls bytes.
    return formatForName(path) == WorkbookFormat::Xlsx
        ? xlsx::buildHeadingWorkbook(templateSheetName(kind), templateHeadings(kind))
        : templateBytes(kind);
}

bool writeTemplate(WorkbookTemplate kind, const QString &path)
{
    const QByteArray bytes = templateFileFor(kind, path);
    // Empty bytes, such as an unreadable resource, return false before the file is touched, so an
    // existing file is left as it was.
    return !bytes.isEmpty() && writeWorkbookFile(path, bytes);
}

} // namespace songtao
