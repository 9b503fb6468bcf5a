#include "reports/tableworkbook.h"
#include "support/tempfolder.h"
#include "workbook/anyworkbook.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

TableSheet columnOf(int rows, const QString &value)
{
    TableSheet sheet{u"表"_s + value, {textRow({u"列"_s})}};
    for (int i = 0; i < rows; ++i)
        sheet.rows << TableRow{TableCell::ofText(value)};
    return sheet;
}

// A table of one row more than an .xls sheet holds (its headings' row
// included) is refused for .xls before a file is made, and written as .xlsx;
// the limit holds for every sheet, not only the first.
TEST(TableWorkbook, TheRowLimitIsTheChosenFormats)
{
    test::TempFolder folder;
    const int fitting = int(maxSheetRows(WorkbookFormat::Xls)) - 1;
    EXPECT_EQ(writeTableWorkbook(folder.file(u"full.xls"_s), {columnOf(fitting, u"x"_s)}),
              ExportResult::Exported);

    const QList<TableSheet> over{columnOf(1, u"x"_s), columnOf(fitting + 1, u"y"_s)};
    const QString xls = folder.file(u"over.xls"_s);
    EXPECT_EQ(writeTableWorkbook(xls, over), ExportResult::TooManyRowsForXls);
    EXPECT_FALSE(QFile::exists(xls));
    EXPECT_EQ(writeTableWorkbook(folder.file(u"over.xlsx"_s), over), ExportResult::Exported);
}

} // namespace
