#include "workbook/sheetxml.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

const std::vector<bool> kStyles{false, true}; // style 1 shows a date

xlsx::SheetContext context()
{
    auto strings = std::make_shared<xls::TextList>();
    for (int i = 0; i < 10; ++i)
        strings->append(u"共享%1"_s.arg(i));
    return {strings, kStyles, false};
}

QByteArray sheetXml(const QByteArray &sheetData)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:C200"/><sheetData>)"
        + sheetData + "</sheetData></worksheet>";
}

// A row of three cells: a shared string, a number and an inline string
// (`text`, or one naming the row). Numbered rows give their number and the
// first cell's reference; the others are counted.
QByteArray row(int number, bool numbered = true, const QByteArray &text = {})
{
    const QByteArray n = QByteArray::number(number);
    return "<row" + (numbered ? " r=\"" + n + "\"" : QByteArray()) + "><c"
        + (numbered ? " r=\"A" + n + "\"" : QByteArray()) + " t=\"s\"><v>"
        + QByteArray::number(number % 10) + "</v></c><c><v>" + n
        + ".5</v></c><c t=\"inlineStr\"><is><t>" + (text.isEmpty() ? "行" + n : text)
        + "</t></is></c></row>";
}

// A row long enough to hold the middle of the sheets below, so that the
// halves meet right after it.
QByteArray longRow(int number)
{
    return row(number, true, QByteArray(6000, 'x'));
}

QByteArray rows(int from, int to, bool numbered = true)
{
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += row(i, numbered);
    return out;
}

// Everything a reader of the sheet can see, cell by cell.
QStringList seen(const std::optional<xls::SheetData> &sheet)
{
    if (!sheet)
        return {u"(refused)"_s};
    QStringList out{sheet->textOnly ? u"text only"_s : u"not text only"_s};
    for (const xls::Cell &cell : sheet->cells)
        out << u"%1,%2,%3:%4"_s.arg(cell.row)
                   .arg(cell.column)
                   .arg(int(cell.kind))
                   .arg(sheet->text(cell));
    return out;
}

// Each sheet is read whole, in halves, and as readers read it. In halves
// must either decline or give exactly what whole gives; it must not decline
// the plain case, or the test proves nothing.
TEST(SheetXml, HalvesReadExactlyAsTheWhole)
{
    const QByteArray fakeRows = rows(900, 999);
    const struct
    {
        const char *name;
        QByteArray xml;
        bool splits;
    } cases[] = {
        {"numbered rows", sheetXml(rows(1, 100)), true},
        {"rows counted, not numbered", sheetXml(rows(1, 100, false)), false},
        {"second half numbered first, then counted",
         sheetXml(rows(1, 10) + longRow(11) + row(12) + rows(13, 20, false)), true},
        {"second half counted from its first row",
         sheetXml(rows(1, 10) + longRow(11) + rows(12, 20, false)), false},
        {"rows in a comment across the middle",
         sheetXml(rows(1, 20) + "<!--" + fakeRows + "-->" + rows(21, 40)), false},
        {"row ends in CDATA across the middle",
         sheetXml(rows(1, 20) + "<row r=\"21\"><c t=\"inlineStr\"><is><t><![CDATA[" + fakeRows
                  + "]]></t></is></c></row>" + rows(22, 40)),
         false},
        {"halves out of order", sheetXml(rows(51, 100) + rows(1, 50)), true},
        {"one cell in both halves, the last wins",
         sheetXml(row(1) + rows(2, 100) + "<row r=\"1\"><c r=\"B1\"><v>7</v></c></row>"), true},
        {"a cell outside any row, right after the middle",
         sheetXml(rows(1, 10) + longRow(11) + "<c><v>3</v></c>" + rows(12, 20)), false},
        {"a cell outside any row, later", sheetXml(rows(1, 60) + "<c><v>3</v></c>" + rows(61, 70)),
         true},
        {"prefixed names",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row>"
         "<x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = xlsx::readSheetXmlWhole(c.xml, context());
        ASSERT_TRUE(whole);
        const auto halves = xlsx::readSheetXmlInHalves(c.xml, context());
        EXPECT_EQ(halves.has_value(), c.splits);
        if (halves) {
            EXPECT_EQ(seen(halves), seen(whole));
        }
        EXPECT_EQ(seen(xlsx::readSheetXml(c.xml, context())), seen(whole));
    }
}

// A part that one reader refuses is refused however it is read.
TEST(SheetXml, DamageInEitherHalfRefusesTheSheet)
{
    const QByteArray damaged[] = {
        sheetXml(rows(1, 50) + rows(51, 100).replace("</c>", "</x>")),
        sheetXml(rows(1, 50).replace("<v>3</v>", "<v>99</v>") + rows(51, 100)), // no such string
        sheetXml(rows(1, 50) + "<row r=\"51\"><c r=\"A51\" x=\"</row>" + rows(52, 100)),
        sheetXml(rows(1, 100)).chopped(20),
        sheetXml(rows(1, 50) + "<row r=\"1048577\"/>" + rows(51, 100)),
    };
    for (const QByteArray &xml : damaged) {
        EXPECT_FALSE(xlsx::readSheetXmlWhole(xml, context()));
        EXPECT_FALSE(xlsx::readSheetXmlInHalves(xml, context()));
        EXPECT_FALSE(xlsx::readSheetXml(xml, context()));
    }
}

} // namespace
