// Tables exported with numbers and days in cells of their kind, one sheet
// each: read back by our reader and by readers nobody here wrote
// (python3-xlrd for .xls, python3-openpyxl for .xlsx).
#include "support/tempfolder.h"
#include "workbook/anyworkbook.h"
#include "workbook/workbookfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// The interpreter is looked for only at this path; when it is absent, havePython is false and the
// interop tests skip instead of failing.
const QString kPython = u"/usr/bin/python3"_s;

// Numbers with and without a fraction, a text that only looks like a number
// (its zeros must stay), days on both sides of the 1900 system's
// fictitious 29 February, an empty cell, and a second sheet.
QList<TableSheet> sampleSheets()
{
    // The first sheet's last row has an empty text: our reader gives no cell for it, while xlrd
    // reports type 0 and openpyxl an empty value.
    return {
        {u"各班借阅"_s,
         {textRow({u"班别"_s, u"借阅次数"_s, u"借书日期"_s}),
          {TableCell::ofText(u"初一(1)班"_s), TableCell::ofNumber(12),
           TableCell::ofDate(QDate(2016, 3, 15))},
          {TableCell::ofText(u"007"_s), TableCell::ofNumber(2.5),
           TableCell::ofDate(QDate(1900, 2, 28))},
          {TableCell::ofText({}), TableCell::ofNumber(0), TableCell::ofDate(QDate(1900, 3, 1))}}},
        {u"未借书读者"_s, {textRow({u"借书证号"_s}), {TableCell::ofText(u"0012"_s)}}}};
}

// One cell as our reader shows it; the defaulted == lets whole lists be compared with EXPECT_EQ.
struct ReadCell
{
    xls::CellKind kind;
    QString text;
    friend bool operator==(const ReadCell &, const ReadCell &) = default;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print a ReadCell in
// failure messages, with the kind as its number.
void PrintTo(const ReadCell &cell, std::ostream *out)
{
    *out << int(cell.kind) << ' ' << cell.text.toStdString();
}

// A sheet's cells as our reader reads them, texts of both kinds as one.
QList<ReadCell> readCells(const AnyWorkbook &book, int sheet)
{
    QList<ReadCell> cells;
    const std::optional<xls::SheetData> data = book.readSheet(sheet);
    // An unreadable sheet gives an empty list, which never equals an expected list, so the failure
    // still shows.
    if (!data)
        return cells;
    for (const xls::Cell &cell : data->cells) {
        // Folding OwnText into SharedText lets one expected list serve both formats, whichever of
        // the two text kinds each reader gives.
        const xls::CellKind kind =
            cell.kind == xls::CellKind::OwnText ? xls::CellKind::SharedText : cell.kind;
        cells.append({kind, data->text(cell)});
    }
    return cells;
}

TEST(TableWorkbook, EachValueKeepsItsKindInBothFormats)
{
    using enum xls::CellKind;
    const ReadCell heading1{SharedText, u"班别"_s}, heading2{SharedText, u"借阅次数"_s},
        heading3{SharedText, u"借书日期"_s};
    // Eleven cells for twelve values written: the empty text gives none. The two 1900 days lie on
    // either side of the fictitious 29 February.
    const QList<ReadCell> first{heading1,
                                heading2,
                                heading3,
                                {SharedText, u"初一(1)班"_s},
                                {Number, u"12"_s},
                                {Date, u"2016年3月15日"_s},
                                {SharedText, u"007"_s},
                                {Number, u"2.5"_s},
                                {Date, u"1900年2月28日"_s},
                                {Number, u"0"_s},
                                {Date, u"1900年3月1日"_s}};
    for (const WorkbookFormat format : {WorkbookFormat::Xls, WorkbookFormat::Xlsx}) {
        SCOPED_TRACE(format == WorkbookFormat::Xls ? "xls" : "xlsx");
        // The workbook is built in memory and read back from its bytes; both formats must name the
        // sheets in the same order and show the same cells.
        const std::optional<AnyWorkbook> book =
            AnyWorkbook::fromFile(buildTableWorkbook(format, sampleSheets()));
        ASSERT_TRUE(book);
        EXPECT_EQ(book->format(), format);
        ASSERT_EQ(book->sheetCount(), 2u);
        EXPECT_EQ(book->findWorksheet(u"各班借阅"_s), 0);
        EXPECT_EQ(book->findWorksheet(u"未借书读者"_s), 1);
        EXPECT_EQ(readCells(*book, 0), first);
        EXPECT_EQ(readCells(*book, 1),
                  (QList<ReadCell>{{SharedText, u"借书证号"_s}, {SharedText, u"0012"_s}}));
    }
    // With no sheets, either format gives empty bytes.
    EXPECT_TRUE(buildTableWorkbook(WorkbookFormat::Xls, {}).isEmpty());
    EXPECT_TRUE(buildTableWorkbook(WorkbookFormat::Xlsx, {}).isEmpty());
}

// True only when the interpreter exists, "import module" finishes within 60 seconds, and it exits
// with 0.
bool havePython(const QString &module)
{
    if (!QFile::exists(kPython))
        return false;
    QProcess probe;
    probe.start(kPython, {u"-c"_s, u"import "_s + module});
    return probe.waitForFinished(60000) && probe.exitCode() == 0;
}

// Runs a dump script from the source tree on the file. A failure or a timeout after 120 seconds is
// reported with the script's stderr, and the empty object returned makes the later comparisons
// fail too.
QJsonObject pythonDump(const QString &script, const QString &path)
{
    QProcess python;
    python.start(kPython, {QStringLiteral(WORKBOOK_SOURCE_DIR "/tests/workbook/") + script, path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Each cell of one sheet as "type:value".
QStringList dumpedCells(const QJsonObject &dump, int sheet)
{
    QStringList cells;
    // The dump holds, per sheet, a list of rows, each a list of [type, value] pairs.
    for (const QJsonValue &row : dump[u"cells"_s].toArray().at(sheet).toArray()) {
        for (const QJsonValue &cell : row.toArray()) {
            const QJsonArray pair = cell.toArray();
            // xlrd gives numeric types and openpyxl string types; numbers print through
            // QString::number, so 12.0 shows as "12", and a null value becomes an empty string.
            const QString type =
                pair[0].isString() ? pair[0].toString() : QString::number(pair[0].toInt());
            const QString value =
                pair[1].isDouble() ? QString::number(pair[1].toDouble()) : pair[1].toString();
            cells << type + u':' + value;
        }
    }
    return cells;
}

// The dates come back as serial days: 2016-03-15 is 42444. Around the fictitious 29 February, the
// 1900 system counts 28 February as 59 and 1 March as 61, so the writer must skip 60.
TEST(TableWorkbookInterop, XlrdReadsNumbersAndDays)
{
    if (!havePython(u"xlrd"_s))
        GTEST_SKIP() << "python3-xlrd is missing";
    test::TempFolder folder;
    const QString path = folder.file(u"tables.xls"_s);
    ASSERT_TRUE(writeWorkbookFile(path, buildTableWorkbook(WorkbookFormat::Xls, sampleSheets())));
    const QJsonObject dump = pythonDump(u"xlrd_dump.py"_s, path);
    EXPECT_EQ(dump[u"sheets"_s].toArray(), (QJsonArray{u"各班借阅"_s, u"未借书读者"_s}));
    // xlrd's types: 0 empty, 1 text, 2 number, 3 date (a serial day number).
    EXPECT_EQ(dumpedCells(dump, 0),
              (QStringList{u"1:班别"_s, u"1:借阅次数"_s, u"1:借书日期"_s, u"1:初一(1)班"_s,
                           u"2:12"_s, u"3:42444"_s, u"1:007"_s, u"2:2.5"_s, u"3:59"_s, u"0:"_s,
                           u"2:0"_s, u"3:61"_s}));
    EXPECT_EQ(dumpedCells(dump, 1), (QStringList{u"1:借书证号"_s, u"1:0012"_s}));
}

// openpyxl gives dates as date-times and the empty text cell as a number with no value; "bold"
// lists the first sheet's first row, where all three headings must be bold.
TEST(TableWorkbookInterop, OpenpyxlReadsNumbersAndDays)
{
    if (!havePython(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl is missing";
    test::TempFolder folder;
    const QString path = folder.file(u"tables.xlsx"_s);
    ASSERT_TRUE(writeWorkbookFile(path, buildTableWorkbook(WorkbookFormat::Xlsx, sampleSheets())));
    const QJsonObject dump = pythonDump(u"openpyxl_dump.py"_s, path);
    EXPECT_EQ(dump[u"sheets"_s].toArray(), (QJsonArray{u"各班借阅"_s, u"未借书读者"_s}));
    // openpyxl's types: s text, n number (or empty), d date.
    EXPECT_EQ(
        dumpedCells(dump, 0),
        (QStringList{u"s:班别"_s, u"s:借阅次数"_s, u"s:借书日期"_s, u"s:初一(1)班"_s, u"n:12"_s,
                     u"d:2016-03-15 00:00:00"_s, u"s:007"_s, u"n:2.5"_s, u"d:1900-02-28 00:00:00"_s,
                     u"n:"_s, u"n:0"_s, u"d:1900-03-01 00:00:00"_s}));
    EXPECT_EQ(dumpedCells(dump, 1), (QStringList{u"s:借书证号"_s, u"s:0012"_s}));
    EXPECT_EQ(dump[u"bold"_s].toArray().at(0).toArray(), (QJsonArray{true, true, true}));
}

} // namespace
