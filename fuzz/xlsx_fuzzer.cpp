// Arbitrary bytes as an .xlsx workbook: open, read every sheet and every
// cell in both text forms, and for sheets of text write them back with the
// .xlsx writer and read them again, which must give the same texts. Each
// worksheet part is also read whole and in halves, which must agree. A
// crash, a leak, a hang or a trap here is a fault.
//
// Bytes that start like a ZIP archive go through the archive reader. Any
// other bytes are taken as the parts themselves, each introduced by a line
// "@@name" (deflated entries with CRCs would turn nearly every mutation
// into a refused archive, and the XML would never be reached):
//   @@_rels/.rels
//   <Relationships>...
//   @@xl/workbook.xml
//   ...
#include "workbook/sheetxml.h"
#include "workbook/xlsxreader.h"
#include "workbook/xlsxwriter.h"

#include <QHash>

#include <cstddef>
#include <cstdint>

namespace {

using namespace songtao;

QHash<QString, QByteArray> splitParts(const QByteArray &bytes)
{
    QHash<QString, QByteArray> parts;
    qsizetype at = bytes.startsWith("@@") ? 0 : bytes.indexOf("\n@@");
    while (at >= 0) {
        const qsizetype nameStart = at + (bytes.at(at) == '@' ? 2 : 3);
        const qsizetype nameEnd = bytes.indexOf('\n', nameStart);
        if (nameEnd < 0)
            break;
        const qsizetype next = bytes.indexOf("\n@@", nameEnd);
        const qsizetype end = next < 0 ? bytes.size() : next;
        parts.insert(QString::fromUtf8(bytes.mid(nameStart, nameEnd - nameStart)),
                     bytes.mid(nameEnd + 1, end - nameEnd - 1));
        at = next;
    }
    return parts;
}

void roundTrip(const xls::SheetData &sheet)
{
    std::vector<xls::TextCell> cells;
    for (const xls::Cell &cell : sheet.cells)
        cells.push_back({cell.row, cell.column, sheet.text(cell)});
    const QByteArray file = xlsx::buildTextWorkbook(sheet.name, cells);
    if (file.isEmpty())
        return; // a sheet name Excel does not allow is refused, not a fault
    const auto again = xlsx::XlsxWorkbook::fromFile(file);
    if (!again)
        __builtin_trap();
    const auto read = again->readSheet(0);
    if (!read || read->name != sheet.name)
        __builtin_trap();
    size_t next = 0;
    for (const xls::TextCell &cell : cells) {
        if (cell.text.isEmpty())
            continue;
        if (next >= read->cells.size())
            __builtin_trap();
        const xls::Cell &back = read->cells[next++];
        if (back.row != cell.row || back.column != cell.column || read->text(back) != cell.text)
            __builtin_trap();
    }
    if (next != read->cells.size())
        __builtin_trap();
}

// When a part can be read in halves, the halves must read as the whole.
void halvesAgree(const QByteArray &xml)
{
    static const std::vector<bool> styles{false, true, false};
    static const auto strings = [] {
        auto texts = std::make_shared<xls::TextList>();
        for (int i = 0; i < 5; ++i)
            texts->append(QStringLiteral("s"));
        return texts;
    }();
    const xlsx::SheetContext context{strings, styles, false};
    const auto halves = xlsx::readSheetXmlInHalves(xml, context);
    if (!halves)
        return;
    const auto whole = xlsx::readSheetXmlWhole(xml, context);
    if (!whole || whole->textOnly != halves->textOnly
        || whole->cells.size() != halves->cells.size())
        __builtin_trap();
    for (size_t i = 0; i < whole->cells.size(); ++i) {
        const xls::Cell &a = whole->cells[i];
        const xls::Cell &b = halves->cells[i];
        if (a.row != b.row || a.column != b.column || a.kind != b.kind
            || whole->text(a) != halves->text(b))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<xlsx::XlsxWorkbook> book;
    QHash<QString, QByteArray> parts; // outlives the book, which reads sheets from it
    if (bytes.startsWith("PK")) {
        book = xlsx::XlsxWorkbook::fromFile(std::move(bytes));
    } else {
        parts = splitParts(bytes);
        for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
            if (part.key().contains(QStringLiteral("worksheets/")))
                halvesAgree(part.value());
        }
        book = xlsx::XlsxWorkbook::fromParts([&parts](const QString &name) {
            const auto found = parts.constFind(name);
            return found == parts.cend() ? std::nullopt : std::optional(*found);
        });
    }
    if (!book)
        return 0;
    book->findWorksheet(QStringLiteral("Sheet1"));
    for (size_t i = 0; i < book->sheets().size(); ++i) {
        const auto sheet = book->readSheet(int(i));
        if (!sheet)
            continue;
        for (const xls::Cell &cell : sheet->cells) {
            sheet->text(cell);
            sheet->previewText(cell);
            sheet->isEmptyText(cell);
        }
        // Writing goes through files: only small sheets, to keep the pace.
        if (sheet->textOnly && sheet->cells.size() <= 2000)
            roundTrip(*sheet);
    }
    return 0;
}
