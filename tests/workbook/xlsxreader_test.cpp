/*
 * Checks the .xlsx reader from whole files down to single parts. Fixture workbooks from other
 * writers are read through WorkbookLink and compared with their .xls twins, including files whose
 * extension names the other format, and first-sheet previews are checked. XlsxParts builds a small
 * package from in-memory parts that each test can replace, then reads Sheet1 to check cell types,
 * number formats, order, XML forms and which damaged parts refuse the workbook or only the sheet.
 * The last tests cover cell references, part names, ZipArchive's limits on names, sizes, CRC and
 * total output, and whole hostile files through the link.
 */
#include "fixtures.h"
#include "zipbuilder.h"

#include "support/tempfolder.h"
#include "workbook/preview.h"
#include "workbook/xlsxreader.h"
#include "workbook/ziparchive.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::fixture;
using songtao::test::readRows;
using songtao::test::TempFolder;

namespace {

// python3-openpyxl: inline strings, numbers, custom and built-in date
// formats, booleans, formulas with cached number, string and error values,
// Sheet1 second. Its first eight columns hold what xlwt_books.xls holds, and
// must read the same.
TEST(XlsxReading, OpenpyxlWorkbookReadsAsItsXlsTwin)
{
    // The eight columns both fixtures hold, read with the same key so the row lists can be
    // compared whole.
    const QStringList shared{u"图书编号"_s, u"书名"_s,     u"页数"_s,     u"单价"_s,
                             u"条形码"_s,   u"入库时间"_s, u"借出时间"_s, u"备注"_s};
    WorkbookLink xls;
    WorkbookLink xlsx;
    ASSERT_TRUE(xls.connect(fixture(u"xlwt_books.xls"_s)));
    ASSERT_TRUE(xlsx.connect(fixture(u"openpyxl_books.xlsx"_s)));
    const auto xlsRows = readRows(xls, u"Sheet1"_s, u"图书编号"_s, shared);
    ASSERT_EQ(xlsRows.size(), 3);
    // Sheet names match ignoring case in both formats.
    EXPECT_EQ(readRows(xlsx, u"sheet1"_s, u"图书编号"_s, shared), xlsRows);
    EXPECT_EQ(readRows(xlsx, u"SHEET1"_s, u"书名"_s, {u"书名"_s}),
              readRows(xls, u"SHEET1"_s, u"书名"_s, {u"书名"_s}));

    // Columns only the .xlsx holds: a boolean, a formula's cached number, a formula's string, an
    // error and a custom-format date. Booleans read as 1 or 0.
    const QStringList more{u"在架"_s, u"合计"_s, u"说明"_s, u"错误"_s, u"登记日"_s};
    EXPECT_EQ(readRows(xlsx, u"Sheet1"_s, u"图书编号"_s, more),
              (QList<QStringList>{
                  {u"1"_s, u"338"_s, u"红楼梦的书"_s, {}, u"2016年3月22日"_s},
                  {u"0"_s, {}, {}, {}, {}},
                  {{}, {}, {}, {}, {}},
              }));
    // The error cell reads as empty, so its row is not chosen.
    EXPECT_TRUE(readRows(xlsx, u"Sheet1"_s, u"错误"_s, more).isEmpty());
    // A sheet the workbook lacks gives no rows at all, not an empty set.
    EXPECT_FALSE(xlsx.rowsWhereNotEmpty(u"Sheet2"_s, u"图书编号"_s));
}

TEST(XlsxReading, TheContentDecidesNotTheName)
{
    // LibreOffice's .xlsx (shared strings, formulas) named .xls reads as
    // LibreOffice's .xls of the same sheet; xlwt's .xls named .xlsx as itself.
    const QStringList headings{u"借书证号"_s, u"姓名"_s,     u"单价"_s, u"合计"_s,
                               u"说明"_s,     u"借书日期"_s, u"空"_s};
    // Each pair: a file whose extension names the other format, and the file of that format
    // holding the same sheet.
    const std::pair<QString, QString> twins[] = {
        {u"renamed_xlsx.xls"_s, u"lo_books.xls"_s},
        {u"xls_renamed.xlsx"_s, u"xlwt_books.xls"_s},
    };
    for (const auto &[renamed, original] : twins) {
        WorkbookLink a;
        WorkbookLink b;
        ASSERT_TRUE(a.connect(fixture(renamed))) << renamed.toStdString();
        ASSERT_TRUE(b.connect(fixture(original)));
        // Several key columns, so different subsets of rows are compared.
        for (const QString &key : {u"借书证号"_s, u"图书编号"_s, u"合计"_s}) {
            const auto expected = readRows(b, u"Sheet1"_s, key, headings);
            EXPECT_EQ(readRows(a, u"Sheet1"_s, key, headings), expected) << renamed.toStdString();
        }
    }
    WorkbookLink lo;
    ASSERT_TRUE(lo.connect(fixture(u"renamed_xlsx.xls"_s)));
    EXPECT_EQ(readRows(lo, u"Sheet1"_s, u"借书证号"_s, {u"说明"_s, u"借书日期"_s}).first(),
              (QStringList{u"张三的书"_s, u"2016年3月21日15时40分"_s}));
}

// A workbook counting days from 1904 gives the same date and time text as one counting from 1900
// would.
TEST(XlsxReading, DatesCountedFrom1904)
{
    WorkbookLink link;
    ASSERT_TRUE(link.connect(fixture(u"openpyxl_1904.xlsx"_s)));
    EXPECT_EQ(readRows(link, u"Sheet1"_s, u"图书编号"_s, {u"入库时间"_s}),
              (QList<QStringList>{{u"2016年3月21日8时5分"_s}}));
}

// The preview takes the first sheet in workbook order (Sheet1 is second in the openpyxl file) and
// pads each row to 26 columns, so empty cells appear as empty strings.
TEST(XlsxReading, PreviewShowsTheFirstSheet)
{
    const QList<QStringList> openpyxl = readFirstSheetPreview(fixture(u"openpyxl_books.xlsx"_s));
    ASSERT_EQ(openpyxl.size(), 2);
    EXPECT_EQ(openpyxl[0], QStringList{u"不是这张表"_s} + QStringList(25));
    EXPECT_EQ(openpyxl[1], QStringList(26));
    const QList<QStringList> lo = readFirstSheetPreview(fixture(u"renamed_xlsx.xls"_s));
    EXPECT_EQ(lo[0].mid(0, 3), (QStringList{u"第一张表"_s, u"42"_s, {}}));
    // LibreOffice stores its booleans as numbers in a boolean format.
    EXPECT_EQ(lo[1].mid(0, 3), (QStringList{u"2016/3/21"_s, u"0.1"_s, u"1"_s}));
}

// A minimal package as parts, each replaceable by a test.
class XlsxParts : public ::testing::Test
{
protected:
    // The package's relationships lead to xl/workbook.xml; the sheet's r:id is looked up in
    // workbook.xml.rels, whose targets are relative, absolute from the root, and starting with
    // "./". String 1 mixes rich runs with a phonetic guide; string 2 uses _xHHHH_ escapes,
    // including an escaped underscore. Cell styles 0 to 4 use a general, a custom number, a custom
    // date and two built-in time formats. The single cellStyleXfs entry has a date format, yet a
    // cell without a style reads as a number, so only cellXfs decides.
    QHash<QString, QByteArray> parts{
        {u"_rels/.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {u"xl/workbook.xml"_s,
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId7"/></sheets></workbook>)"},
        {u"xl/_rels/workbook.xml.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/data.xml"/>
<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="./styles.xml"/></Relationships>)"},
        {u"xl/strings.xml"_s,
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" uniqueCount="3">
<si><t>图书编号</t></si>
<si><r><rPr><b/></rPr><t>红</t></r><r><t xml:space="preserve">楼 梦 </t></r><rPh sb="0" eb="1"><t>hong</t></rPh></si>
<si><t>line_x000D_
two_x005F_x0041_</t></si></sst>)"},
        {u"xl/styles.xml"_s,
         R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts><numFmt numFmtId="164" formatCode="0.00&quot;d&quot;"/><numFmt numFmtId="165" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;"/></numFmts>
<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>
<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="22"/><xf numFmtId="47"/></cellXfs></styleSheet>)"},
    };

    // Wraps the rows in a worksheet with no dimension element.
    void setSheet(const QByteArray &rows)
    {
        parts[u"xl/sheets/data.xml"_s] =
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
            + rows + "</sheetData></worksheet>";
    }

    // The lambda is the workbook's only access to the parts: a name missing from `parts` gives
    // nullopt, which is how tests remove a part.
    std::optional<xlsx::XlsxWorkbook> open() const
    {
        return xlsx::XlsxWorkbook::fromParts([this](const QString &name) {
            const auto found = parts.constFind(name);
            return found == parts.cend() ? std::nullopt : std::optional(*found);
        });
    }

    // Every cell of Sheet1 as "A1=text", in sheet order; "refused" when the
    // workbook or the sheet is refused.
    QStringList cells() const
    {
        const auto book = open();
        if (!book)
            return {u"refused"_s};
        const auto sheet = book->readSheet(book->findWorksheet(u"sheet1"_s));
        if (!sheet)
            return {u"refused"_s};
        QStringList out;
        for (const xls::Cell &cell : sheet->cells)
            out.append(QChar(u'A' + cell.column) + QString::number(cell.row + 1) + u'='
                       + sheet->text(cell));
        return out;
    }
};

// The third row has no references: it is counted from the previous row and its cells from column
// A. The error in B3 gives a cell with empty text; D3 has a style but no value and E3 a formula
// with an empty value, and neither gives a cell. A value of 0.5 in the time format 47 still shows
// as a date, half a day into day 0.
TEST_F(XlsxParts, CellTypesAndStyles)
{
    setSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>
<c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>
<row r="2"><c r="A2" s="1"><v>15.5</v></c><c r="B2" s="2"><v>42450</v></c>
<c r="C2" s="3"><v>42450.65284722222</v></c><c r="D2" s="4"><v>0.5</v></c>
<c r="E2" t="d"><v>2016-03-21T15:40:06</v></c><c r="F2"><v>0.1</v></c><c r="G2" s="99"><v>1E+20</v></c></row>
<row><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="str"><f>A1</f><v>图书编号</v></c><c s="1"/><c><f>1+1</f><v/></c><c><v>7</v></c></row>)");
    EXPECT_EQ(cells(),
              (QStringList{
                  u"A1=图书编号"_s,
                  u"B1=红楼 梦 "_s, // the phonetic guide is no part of the text
                  u"C1=line\r\ntwo_x0041_"_s, u"D1=inline"_s,
                  u"A2=15.5"_s, // 0.00"d" shows a number
                  u"B2=2016年3月21日"_s, // a custom date format with a locale tag
                  u"C2=2016年3月21日15时40分6秒"_s,
                  u"D2=1899年12月31日12时"_s, // built-in 47 mm:ss.0
                  u"E2=2016年3月21日15时40分6秒"_s, u"F2=0.1"_s,
                  u"G2=1e+20"_s, // a style index past the list is no date
                  u"A3=1"_s, u"B3="_s, u"C3=图书编号"_s,
                  u"F3=7"_s, // no value: no cell
              }));
}

// Cells are put in row, then column order, and of two cells at A1 the later value, 4, is kept.
TEST_F(XlsxParts, CellsOutOfOrderAreSortedAndTheLastValueWins)
{
    setSheet(R"(<row r="3"><c r="B3"><v>1</v></c><c r="A3"><v>2</v></c></row>
<row r="1"><c r="A1"><v>3</v></c><c r="A1"><v>4</v></c></row>)");
    EXPECT_EQ(cells(), (QStringList{u"A1=4"_s, u"A3=2"_s, u"B3=1"_s}));
}

// Writers may prefix every name, split text into CDATA sections and
// character references, and sign numbers: none of it changes a value.
TEST_F(XlsxParts, PrefixedNamesAndEscapedTextReadAsPlainOnes)
{
    // Prefixed element names, a prefixed row attribute, spaces around a shared-string index, a
    // character reference, CDATA mixed with escaped text, and a leading plus sign are all
    // accepted.
    parts[u"xl/sheets/data.xml"_s] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
<x:row x:r="1"><x:c r="A1" t="s"><x:v> 1 </x:v></x:c><x:c r="B1" t="inlineStr"><x:is><x:t>&#x7EA2;<![CDATA[<楼>]]>&amp;</x:t></x:is></x:c></x:row>
<x:row r="2"><x:c r="A2"><x:v>+2.5</x:v></x:c><x:c r="B2" t="str"><x:v><![CDATA[a]]>b</x:v></x:c></x:row>
</x:sheetData></x:worksheet>)";
    EXPECT_EQ(cells(), (QStringList{u"A1=红楼 梦 "_s, u"B1=红<楼>&"_s, u"A2=2.5"_s, u"B2=ab"_s}));

    // An element inside a value, or a prefix bound to no namespace, refuses the sheet.
    setSheet(R"(<row><c><v>1<b/></v></c></row>)");
    EXPECT_EQ(cells(), QStringList{u"refused"_s}) << "an element inside a value";
    parts[u"xl/sheets/data.xml"_s] = R"(<x:worksheet><x:sheetData/></x:worksheet>)";
    EXPECT_EQ(cells(), QStringList{u"refused"_s}) << "an undeclared prefix";
}

// The limits are 1048576 rows and columns up to XFD. A cell counted one past XFD is refused like
// one named past it.
TEST_F(XlsxParts, DamagedOrHostilePartsAreRefused)
{
    const QByteArray sheetOk = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const std::pair<const char *, QByteArray> sheets[] = {
        {"row past the last", R"(<row r="1048577"><c><v>1</v></c></row>)"},
        {"column past the last", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"},
        {"reference past the last row", R"(<row><c r="A1048577"><v>1</v></c></row>)"},
        {"counted past the last column", "<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"},
        {"malformed reference", R"(<row><c r="1A"><v>1</v></c></row>)"},
        {"shared string past the table", R"(<row><c t="s"><v>3</v></c></row>)"},
        {"number that is none", R"(<row><c><v>12abc</v></c></row>)"},
        {"unknown cell type", R"(<row><c t="x"><v>1</v></c></row>)"},
        {"unclosed element", R"(<row><c><v>1</v></c>)"},
        {"entity", R"(<row><c t="inlineStr"><is><t>&bomb;</t></is></c></row>)"},
    };
    // Every broken sheet part refuses that sheet; the workbook itself still opens.
    for (const auto &[what, rows] : sheets) {
        setSheet(rows);
        EXPECT_EQ(cells(), QStringList{u"refused"_s}) << what;
    }
    setSheet(sheetOk);
    // A dimension past the limits is refused even though the data itself is fine.
    parts[u"xl/sheets/data.xml"_s].replace("<sheetData>",
                                           R"(<dimension ref="A1:XFD1048577"/><sheetData>)");
    EXPECT_EQ(cells(), QStringList{u"refused"_s}) << "huge dimension";
    parts[u"xl/sheets/data.xml"_s] = "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet/>";
    EXPECT_EQ(cells(), QStringList{u"refused"_s}) << "document type declaration";

    setSheet(sheetOk);
    ASSERT_EQ(cells(), QStringList{u"A1=1"_s});
    // An empty value removes the part; any other value replaces it. Also refused: a styles part
    // cut short, a workbook with no sheets, two sheet names differing only in case, an r:id with
    // no relationship, and a target that climbs above the package root.
    const std::pair<QString, QByteArray> globals[] = {
        {u"_rels/.rels"_s, {}},
        {u"xl/workbook.xml"_s, {}},
        {u"xl/_rels/workbook.xml.rels"_s, {}},
        {u"xl/strings.xml"_s, {}},
        {u"xl/styles.xml"_s, "<styleSheet><cellXfs>"},
        {u"xl/workbook.xml"_s, "<workbook><sheets/></workbook>"},
        {u"xl/workbook.xml"_s,
         R"(<workbook xmlns:r="r"><sheets><sheet name="Sheet1" r:id="rId7"/><sheet name="SHEET1" r:id="rId7"/></sheets></workbook>)"},
        {u"xl/workbook.xml"_s,
         R"(<workbook xmlns:r="r"><sheets><sheet name="Sheet1" r:id="rId6"/></sheets></workbook>)"},
        {u"xl/_rels/workbook.xml.rels"_s,
         R"(<Relationships><Relationship Id="rId7" Type="x/worksheet" Target="../../sheet.xml"/></Relationships>)"},
    };
    // Each broken part is restored from `kept` before the next, so each case breaks exactly one
    // thing.
    for (const auto &[name, bytes] : globals) {
        const QByteArray kept = parts.value(name);
        if (bytes.isEmpty())
            parts.remove(name);
        else
            parts[name] = bytes;
        EXPECT_FALSE(open()) << name.toStdString() << ": " << bytes.toStdString();
        parts[name] = kept;
    }
    // A missing sheet part refuses the sheet, not the workbook.
    parts.remove(u"xl/sheets/data.xml"_s);
    // A missing sheet part refuses the sheet, while the workbook still opens.
    ASSERT_TRUE(open());
    EXPECT_EQ(cells(), QStringList{u"refused"_s});
}

// References give zero-based rows and columns: XFD1048576, the last cell, gives 1048575 and 16383,
// and AA gives 26. Refused are row 0, lowercase letters, a missing row or column, four letters, a
// row past the limit, and a range.
TEST(XlsxPartNames, References)
{
    quint32 row = 0, column = 0;
    EXPECT_TRUE(xlsx::parseCellReference(u"XFD1048576", row, column));
    EXPECT_EQ(row, 1048575u);
    EXPECT_EQ(column, 16383u);
    EXPECT_TRUE(xlsx::parseCellReference(u"AA10", row, column));
    EXPECT_EQ(column, 26u);
    for (const char16_t *bad : {u"A0", u"a1", u"A", u"1", u"AAAA1", u"A99999999", u"A1:B2"})
        EXPECT_FALSE(xlsx::parseCellReference(QStringView(bad), row, column))
            << QString::fromUtf16(bad).toStdString();

    // Relative targets resolve against the source part's folder, a leading slash starts from the
    // package root, and climbing above the root gives an empty name.
    EXPECT_EQ(xlsx::resolvePartName(u"xl/workbook.xml"_s, u"worksheets/sheet1.xml"),
              u"xl/worksheets/sheet1.xml"_s);
    EXPECT_EQ(xlsx::resolvePartName(u"xl/workbook.xml"_s, u"/xl/s.xml"), u"xl/s.xml"_s);
    EXPECT_EQ(xlsx::resolvePartName(u"xl/workbook.xml"_s, u"../docProps/app.xml"),
              u"docProps/app.xml"_s);
    EXPECT_EQ(xlsx::resolvePartName(u"xl/workbook.xml"_s, u"../../etc/passwd"), QString());
}

// Parent steps, absolute or drive paths, backslashes and empty segments in any entry name refuse
// the whole archive, while a folder entry such as "xl/" is accepted.
TEST(XlsxArchive, HostileArchivesAreRefused)
{
    using test::buildZip;
    // Names outside the archive's root refuse the whole archive.
    for (const QByteArray &name :
         {QByteArray("../evil.xml"), QByteArray("/etc/evil.xml"), QByteArray("xl/../../evil.xml"),
          QByteArray("C:/evil.xml"), QByteArray("xl\\evil.xml"), QByteArray("xl//evil.xml")}) {
        const QByteArray zip = buildZip({{"a.xml", "a"}, {name, "evil"}});
        ASSERT_FALSE(zip.isEmpty());
        EXPECT_FALSE(xlsx::ZipArchive::open(zip)) << name.toStdString();
    }
    auto plain = xlsx::ZipArchive::open(buildZip({{"xl/a.xml", "a"}, {"xl/", ""}}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->read(u"xl/a.xml"_s), QByteArray("a"));
    // Reading a name the archive lacks gives nothing, not empty content.
    EXPECT_FALSE(plain->read(u"xl/b.xml"_s));

    // 4 MB of zeros shrink about a thousand times.
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    // The archive opens, but reading an entry that inflates too far past its compressed size is
    // refused.
    auto bomb = xlsx::ZipArchive::open(buildZip({{"bomb.xml", zeros}}));
    ASSERT_TRUE(bomb);
    EXPECT_FALSE(bomb->read(u"bomb.xml"_s));

    // A stated size smaller than the real one (set in both headers): the
    // inflating stops one byte past it.
    QByteArray lying = buildZip({{"small.xml", zeros.left(100000)}});
    // Both the local and the central header state 100000; the check that it occurs exactly twice
    // makes sure the replace changes both and nothing else.
    const QByteArray statedSize("\xA0\x86\x01\x00", 4); // 100000, little-endian
    ASSERT_EQ(lying.count(statedSize), 2);
    lying.replace(statedSize, QByteArray("\x10\x00\x00\x00", 4));
    auto liar = xlsx::ZipArchive::open(lying);
    ASSERT_TRUE(liar);
    EXPECT_FALSE(liar->read(u"small.xml"_s));

    // Damaged content fails its CRC.
    QByteArray stored = buildZip({{"a.xml", "abcdefgh"}}, 0);
    // Changing one byte of the content while the header keeps the old CRC makes the read fail.
    stored.replace("abcdefgh", "abcdefgX");
    auto damaged = xlsx::ZipArchive::open(stored);
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->read(u"a.xml"_s));

    // Many entries each under the ratio: the sum is capped.
    xlsx::ZipLimits limits;
    // Each entry inflates to 100000 bytes: two together make 200000, within the cap, but a third
    // would reach 300000.
    limits.totalInflated = 250000;
    auto many = xlsx::ZipArchive::open(
        buildZip({{"1", zeros.left(100000)}, {"2", zeros.left(100000)}, {"3", zeros.left(100000)}}),
        limits);
    ASSERT_TRUE(many);
    EXPECT_TRUE(many->read(u"1"_s));
    EXPECT_TRUE(many->read(u"2"_s));
    EXPECT_FALSE(many->read(u"3"_s));

    // A local header signature followed by junk is not accepted as an archive.
    EXPECT_FALSE(xlsx::ZipArchive::open(QByteArray("PK\x03\x04 not a zip")));
}

TEST(XlsxArchive, HostileWorkbookFilesAreRefusedByTheLink)
{
    TempFolder folder;
    const QByteArray whole = test::readFileBytes(fixture(u"openpyxl_1904.xlsx"_s));
    ASSERT_FALSE(whole.isEmpty());
    const QString path = folder.file(u"hostile.xlsx"_s);
    // A real workbook cut short anywhere is refused or read whole.
    int refused = 0;
    // The workbook is cut every 61 bytes; each cut must be refused at connect, or read as no rows
    // or exactly the whole row, and at least one cut must be refused.
    for (qsizetype length = 0; length < whole.size(); length += 61) {
        ASSERT_TRUE(test::writeFileBytes(path, whole.left(length)));
        WorkbookLink link;
        if (!link.connect(path)) {
            ++refused;
            continue;
        }
        const auto rows = readRows(link, u"Sheet1"_s, u"图书编号"_s, {u"入库时间"_s});
        EXPECT_TRUE(rows.isEmpty() || rows == QList<QStringList>{{u"2016年3月21日8时5分"_s}});
    }
    EXPECT_GT(refused, 0);

    // A sheet part that is a ZIP bomb.
    const auto withSheet = [](const QByteArray &sheet) {
        return test::buildZip(
            {{"_rels/.rels",
              R"(<Relationships><Relationship Id="1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
             {"xl/workbook.xml",
              R"(<workbook xmlns:r="r"><sheets><sheet name="Sheet1" r:id="1"/></sheets></workbook>)"},
             {"xl/_rels/workbook.xml.rels",
              R"(<Relationships><Relationship Id="1" Type="x/worksheet" Target="s.xml"/></Relationships>)"},
             {"xl/s.xml", sheet}});
    };
    // A small sheet whose second cell holds the heading reads, so the query gives a row set.
    ASSERT_TRUE(test::writeFileBytes(
        path,
        withSheet("<worksheet><sheetData><row><c><v>1</v></c><c t=\"inlineStr\"><is><t>"
                  "图书编号</t></is></c></row></sheetData></worksheet>")));
    WorkbookLink link;
    ASSERT_TRUE(link.connect(path));
    EXPECT_TRUE(link.rowsWhereNotEmpty(u"Sheet1"_s, u"图书编号"_s));
    // Eight megabytes of spaces compress far below the ratio limit: connecting still succeeds, but
    // reading the sheet fails and the query gives nothing.
    ASSERT_TRUE(
        test::writeFileBytes(path,
                             withSheet("<worksheet><sheetData>" + QByteArray(8 * 1024 * 1024, ' ')
                                       + "</sheetData></worksheet>")));
    ASSERT_TRUE(link.connect(path));
    EXPECT_FALSE(link.rowsWhereNotEmpty(u"Sheet1"_s, u"图书编号"_s));
}

} // namespace
