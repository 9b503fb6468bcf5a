/*
 * Checks the workbook templates for books, readers and the lending report. The bytes carried in
 * the program must equal what buildTemplate produces now. writeTemplate must write exactly those
 * bytes over whatever file is at the path, leaving a workbook whose only content is its heading
 * row. Each written file is read back through the preview reader and through WorkbookLink.
 */
#include "fixtures.h"

#include "support/tempfolder.h"
#include "transfer/templates.h"
#include "workbook/preview.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::TempFolder;

namespace {

const WorkbookTemplate kTemplates[] = {WorkbookTemplate::Books, WorkbookTemplate::Readers,
                                       WorkbookTemplate::LendingReport};

// The carried templates are exactly what the writer makes; after a change
// of the writer, scripts/make_templates.sh remakes them.
TEST(WorkbookTemplates, CarriedBytesAreTheWritersOwn)
{
    for (const WorkbookTemplate kind : kTemplates) {
        const QByteArray carried = templateBytes(kind);
        ASSERT_FALSE(carried.isEmpty());
        // If the writer changes, this comparison fails until the carried bytes are remade.
        EXPECT_EQ(carried, buildTemplate(kind));
    }
}

TEST(WorkbookTemplates, HoldTheHeadingRowOnly)
{
    TempFolder folder;
    const QString path = folder.file(u"template.xls"_s);
    // The file starts out longer than any template, so the byte comparison shows that
    // writeTemplate replaces the old content rather than writing over its start.
    ASSERT_TRUE(test::writeFileBytes(path, "something that was there before, longer than that"));
    for (const WorkbookTemplate kind : kTemplates) {
        ASSERT_TRUE(writeTemplate(kind, path));
        EXPECT_EQ(test::readFileBytes(path), templateBytes(kind));
        const QStringList headings = templateHeadings(kind);
        QStringList firstRow = headings;
        // The preview pads every row to 26 columns and returns two rows: the headings and one
        // empty row.
        while (firstRow.size() < 26)
            firstRow.append(QString());
        EXPECT_EQ(readFirstSheetPreview(path), (QList<QStringList>{firstRow, QStringList(26)}));
        WorkbookLink link;
        ASSERT_TRUE(link.connect(path));
        // A query on the first heading's column finds no data rows.
        const auto rows = link.rowsWhereNotEmpty(u"Sheet1"_s, headings.front());
        ASSERT_TRUE(rows);
        EXPECT_TRUE(rows->atEnd());
    }
    EXPECT_EQ(templateSheetName(WorkbookTemplate::Books), u"sheet1"_s);
    EXPECT_EQ(templateHeadings(WorkbookTemplate::Books).size(), 16);
    EXPECT_EQ(templateHeadings(WorkbookTemplate::Readers).size(), 6);
    // The folder does not exist, so writing fails and false is returned.
    EXPECT_FALSE(writeTemplate(WorkbookTemplate::Books, folder.file(u"no/such/folder.xls"_s)));
}

} // namespace
