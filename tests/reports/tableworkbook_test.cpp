#include "reports/tableworkbook.h"
#include "support/tempfolder.h"
#include "workbook/anyworkbook.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// A table of one row more than an .xls sheet holds (its headings' row
// included) is refused for .xls before a file is made, and written as .xlsx.
TEST(TableWorkbook, TheRowLimitIsTheChosenFormats)
{
    test::TempFolder folder;
    const QList<QStringList> fitting(int(maxSheetRows(WorkbookFormat::Xls)) - 1, {u"x"_s});
    EXPECT_EQ(writeTableWorkbook(folder.file(u"full.xls"_s), u"表"_s, {u"列"_s}, fitting),
              ExportResult::Exported);

    const QList<QStringList> over = fitting + QList<QStringList>{{u"y"_s}};
    const QString xls = folder.file(u"over.xls"_s);
    EXPECT_EQ(writeTableWorkbook(xls, u"表"_s, {u"列"_s}, over), ExportResult::TooManyRowsForXls);
    EXPECT_FALSE(QFile::exists(xls));
    EXPECT_EQ(writeTableWorkbook(folder.file(u"over.xlsx"_s), u"表"_s, {u"列"_s}, over),
              ExportResult::Exported);
}

} // namespace
