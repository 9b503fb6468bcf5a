#include "fixtures.h"
#include "samplerows.h"
#include "zipbuilder.h"

#include "support/tempfolder.h"
#include "workbook/anyworkbook.h"
#include "workbook/fastdeflate.h"
#include "workbook/workbookfile.h"
#include "workbook/xlsxwriter.h"
#include "workbook/ziparchive.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::fixture;
using songtao::test::kHeadings;
using songtao::test::readRows;
using songtao::test::TempFolder;
using songtao::test::trickyRows;

namespace {

const QString kPython = u"/usr/bin/python3"_s;

// An export as the program makes one: the heading template, then the rows
// inserted through the link and written at disconnect.
QString exportTrickyRows(const TempFolder &folder, qsizetype rows = -1)
{
    const QString path = folder.file(u"export.xlsx"_s);
    EXPECT_TRUE(writeWorkbookFile(path, xlsx::buildHeadingWorkbook(u"Sheet1"_s, kHeadings)));
    WorkbookLink link;
    EXPECT_TRUE(link.connect(path));
    for (const QStringList &row : trickyRows().mid(0, rows)) {
        QList<QPair<QString, QString>> named;
        for (qsizetype i = 0; i < kHeadings.size(); ++i)
            named.append({kHeadings[i], row[i]});
        EXPECT_TRUE(link.insertRow(u"sheet1"_s, named));
    }
    EXPECT_TRUE(link.disconnect());
    return path;
}

// Exports choose their format by the name given, and the row limit by the
// format.
TEST(XlsxWriting, TheNameChoosesTheFormat)
{
    const std::pair<QString, WorkbookFormat> names[] = {
        {u"books.xlsx"_s, WorkbookFormat::Xlsx}, {u"BOOKS.XLSX"_s, WorkbookFormat::Xlsx},
        {u"books.xls"_s, WorkbookFormat::Xls},   {u"books.xlsx.bak"_s, WorkbookFormat::Xls},
        {u"books"_s, WorkbookFormat::Xls},       {u"图书.Xlsx"_s, WorkbookFormat::Xlsx},
    };
    for (const auto &[name, format] : names)
        EXPECT_EQ(formatForName(name), format) << name.toStdString();
    EXPECT_EQ(maxSheetRows(WorkbookFormat::Xls), 65536u);
    EXPECT_EQ(maxSheetRows(WorkbookFormat::Xlsx), 1048576u);
}

TEST(XlsxWriting, OurReaderReadsWhatWeWrite)
{
    TempFolder folder;
    const QString path = exportTrickyRows(folder);
    EXPECT_EQ(sniffWorkbookFormat(test::readFileBytes(path)), WorkbookFormat::Xlsx);
    WorkbookLink link;
    ASSERT_TRUE(link.connect(path));
    EXPECT_EQ(readRows(link, u"Sheet1"_s, u"图书编号"_s, kHeadings), trickyRows());

    // A second export session appends below and keeps the format.
    ASSERT_TRUE(link.insertRow(u"Sheet1"_s, {{u"图书编号"_s, u"0012345"_s}}));
    ASSERT_TRUE(link.disconnect());
    ASSERT_TRUE(link.connect(path));
    const auto rows = readRows(link, u"Sheet1"_s, u"图书编号"_s, {u"图书编号"_s});
    EXPECT_EQ(rows.size(), trickyRows().size() + 1);
    EXPECT_EQ(rows.last(), QStringList{u"0012345"_s});
    EXPECT_EQ(sniffWorkbookFormat(test::readFileBytes(path)), WorkbookFormat::Xlsx);
}

TEST(XlsxWriting, WorkbooksItCannotWriteBackAreNotChanged)
{
    // Numbers, dates and formulas, and a second sheet.
    TempFolder folder;
    const QString copy = folder.file(u"books.xlsx"_s);
    ASSERT_TRUE(QFile::copy(fixture(u"openpyxl_books.xlsx"_s), copy));
    WorkbookLink link;
    ASSERT_TRUE(link.connect(copy));
    EXPECT_FALSE(link.insertRow(u"Sheet1"_s, {{u"书名"_s, u"西游记"_s}}));
    EXPECT_TRUE(link.disconnect());
    EXPECT_EQ(test::readFileBytes(copy), test::readFileBytes(fixture(u"openpyxl_books.xlsx"_s)));
}

TEST(XlsxWriting, ColumnWidthsAndRefusals)
{
    const std::pair<QString, double> widths[] = {
        {QString(), 8.43},
        {u"abc"_s, 8.43},
        {u"图书编号"_s, 9},
        {u"0012345678901"_s, 14},
        {u"第一行\n第二行很长很长"_s, 15},
        {u"𠀀𠀀𠀀𠀀𠀀"_s, 11}, // outside the basic plane, still wide
        {QString(100, u'x'), 60},
    };
    for (const auto &[text, width] : widths)
        EXPECT_DOUBLE_EQ(xlsx::columnWidthFor(text), width) << text.toStdString();

    // Sheet names Excel does not allow, and cells past the limits.
    EXPECT_TRUE(xlsx::buildHeadingWorkbook(u"a[1]"_s, {u"x"_s}).isEmpty());
    EXPECT_TRUE(xlsx::buildHeadingWorkbook(QString(32, u'a'), {u"x"_s}).isEmpty());
    EXPECT_TRUE(xlsx::buildTextWorkbook(u"Sheet1"_s, {{1048576, 0, u"x"_s}}).isEmpty());
    EXPECT_FALSE(xlsx::buildTextWorkbook(u"Sheet1"_s, {{1048575, 16383, u"x"_s}}).isEmpty());
}

// The general-purpose flags of the named entry's local header: minizip
// records the deflate level there (bits 1 and 2 both set: the fastest).
int entryFlags(const QByteArray &zip, const QByteArray &name)
{
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0 && at + 30 <= zip.size();
         at = zip.indexOf("PK\x03\x04", at + 4)) {
        const auto u16 = [&](qsizetype offset) {
            return int(quint8(zip[at + offset])) | int(quint8(zip[at + offset + 1])) << 8;
        };
        if (zip.mid(at + 30, u16(26)) == name)
            return u16(6);
    }
    return -1;
}

TEST(XlsxWriting, DeflatedAtTheFastestLevelOnlyWhereAsked)
{
    constexpr int kFastest = 6;
    const QByteArray written = xlsx::buildHeadingWorkbook(u"Sheet1"_s, kHeadings);
    EXPECT_EQ(entryFlags(written, "xl/worksheets/sheet1.xml") & kFastest, kFastest);

    // Other writers in the program keep the level they ask for.
    const std::vector<std::pair<QByteArray, QByteArray>> entry{{"a.xml", QByteArray(999, 'a')}};
    EXPECT_EQ(entryFlags(test::buildZip(entry, Z_DEFAULT_COMPRESSION), "a.xml") & kFastest, 0);
    {
        const xlsx::FastDeflateScope fast;
        EXPECT_EQ(entryFlags(test::buildZip(entry, Z_DEFAULT_COMPRESSION), "a.xml") & kFastest,
                  kFastest);
        EXPECT_EQ(entryFlags(test::buildZip(entry, 9), "a.xml") & kFastest, 2);
    }
    EXPECT_EQ(entryFlags(test::buildZip(entry, Z_DEFAULT_COMPRESSION), "a.xml") & kFastest, 0);
}

bool haveOpenpyxl()
{
    if (!QFile::exists(kPython))
        return false;
    QProcess probe;
    probe.start(kPython, {u"-c"_s, u"import openpyxl"_s});
    return probe.waitForFinished(60000) && probe.exitCode() == 0;
}

// The workbook as python3-openpyxl reads it; empty when openpyxl fails.
QJsonObject openpyxlDump(const QString &path)
{
    QProcess openpyxl;
    openpyxl.start(kPython,
                   {QStringLiteral(WORKBOOK_SOURCE_DIR "/tests/workbook/openpyxl_dump.py"), path});
    if (!openpyxl.waitForFinished(120000) || openpyxl.exitCode() != 0) {
        ADD_FAILURE() << openpyxl.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(openpyxl.readAllStandardOutput()).object();
}

TEST(XlsxInterop, OpenpyxlReadsWhatWeWrite)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl (through " << kPython.toStdString() << ") is missing";
    TempFolder folder;
    const QJsonObject dump = openpyxlDump(exportTrickyRows(folder));
    EXPECT_EQ(dump[u"sheets"_s].toArray(), QJsonArray{u"Sheet1"_s});
    EXPECT_EQ(dump[u"bold"_s].toArray().at(0).toArray(),
              QJsonArray({true, true, true, true, true}));

    QList<QStringList> expected = trickyRows();
    expected.prepend(kHeadings);
    const QJsonArray rows = dump[u"cells"_s].toArray().at(0).toArray();
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        ASSERT_EQ(cells.size(), kHeadings.size()) << r;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QJsonArray cell = cells[c].toArray();
            const QString &want = expected[r][c];
            // Every value is a string cell ("s"); cells never written are
            // empty ("n" with no value).
            EXPECT_EQ(cell[0].toString(), want.isEmpty() ? u"n"_s : u"s"_s) << r << "," << c;
            EXPECT_EQ(cell[1].toString(), want) << r << "," << c;
        }
    }
    // 图书编号 by its heading, 书名 capped, 借书日期 by "2016年3月21日";
    // the file holds them rounded to whole pixels, with Excel's padding.
    const QJsonObject widths = dump[u"widths"_s].toArray().at(0).toObject();
    EXPECT_NEAR(widths[u"A"_s].toDouble(), 9, 1);
    EXPECT_NEAR(widths[u"B"_s].toDouble(), 60, 1);
    EXPECT_NEAR(widths[u"D"_s].toDouble(), 14, 1);
}

TEST(XlsxInterop, OpenpyxlReadsTheHeadingTemplate)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl (through " << kPython.toStdString() << ") is missing";
    TempFolder folder;
    const QString path = folder.file(u"template.xlsx"_s);
    ASSERT_TRUE(writeWorkbookFile(path, xlsx::buildHeadingWorkbook(u"sheet1"_s, kHeadings)));
    const QJsonObject dump = openpyxlDump(path);
    EXPECT_EQ(dump[u"sheets"_s].toArray(), QJsonArray{u"sheet1"_s});
    const QJsonArray rows = dump[u"cells"_s].toArray().at(0).toArray();
    ASSERT_EQ(rows.size(), 1);
    QStringList headings;
    for (const QJsonValue &cell : rows[0].toArray())
        headings.append(cell.toArray().at(1).toString());
    EXPECT_EQ(headings, kHeadings);
}

// CSV as LibreOffice writes it: fields quoted when they hold text, quotes
// doubled, line breaks inside quotes kept.
QList<QStringList> parseCsv(const QString &csv)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"')
                field += csv[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(std::exchange(field, {}));
        } else if (c == u'\n') {
            row.append(std::exchange(field, {}));
            rows.append(std::exchange(row, {}));
        } else if (c != u'\r') {
            field += c;
        }
    }
    return rows;
}

QByteArray sheetPart(const QString &path)
{
    auto archive = xlsx::ZipArchive::open(test::readFileBytes(path));
    return archive ? archive->read(u"xl/worksheets/sheet1.xml"_s).value_or(QByteArray())
                   : QByteArray();
}

// LibreOffice Calc opened an export of ours and showed every cell as written
// (tests/data/make_lo_reads_ours.sh made both files). The committed export
// must be what the writer makes today, or the check is of an older writer.
TEST(XlsxInterop, LibreOfficeShowedEveryCellOfOurExport)
{
    constexpr qsizetype kRows = 12; // as the script writes them
    QList<QStringList> expected = trickyRows().mid(0, kRows);
    expected.prepend(kHeadings);
    EXPECT_EQ(parseCsv(QString::fromUtf8(test::readFileBytes(fixture(u"lo_reads_ours.csv"_s)))),
              expected);

    TempFolder folder;
    const QByteArray today = sheetPart(exportTrickyRows(folder, kRows));
    ASSERT_FALSE(today.isEmpty());
    EXPECT_EQ(today, sheetPart(fixture(u"lo_reads_ours.xlsx"_s)))
        << "the writer changed: remake the fixture with tests/data/make_lo_reads_ours.sh";
}

} // namespace
