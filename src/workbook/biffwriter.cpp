/*
 * Builds Excel 97-2003 (BIFF8) workbook streams, either from a list of text cells or from tables
 * of text, number and date cells, and can wrap them in a compound file. Each builder first gathers
 * the distinct texts into a shared-string table and counts every text cell that refers to one.
 * globals() then writes the workbook-wide records, leaving a zero offset in each BOUNDSHEET record
 * and reporting where that offset sits. Each sheet substream is appended after the globals, and
 * its BOUNDSHEET offset is patched with the stream length just before that sheet's BOF. The
 * globals must therefore be complete before any sheet is written, because their length fixes every
 * sheet's position.
 */
#include "workbook/biffwriter.h"

#include "workbook/biffrecords.h"
#include "workbook/bytes.h"
#include "workbook/compoundfile.h"

#include <QHash>
#include <QStringList>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace songtao::xls {
namespace {

// Largest record body written here; appendSst splits the shared-string table at this size into
// CONTINUE records.
constexpr int kMaxRecordData = 8224;
// XFs are numbered in the order globals() writes them, 16 style XFs (0 to 15) and then the plain
// cell XF.
constexpr quint16 kCellXf = 16; // after the 16 style XFs

// The double's raw bits, low 32 bits first and then the high 32.
void appendF64(QByteArray &out, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, quint32(bits & 0xFFFFFFFFu));
    appendU32(out, quint32(bits >> 32));
}

// Record header of id and body length, then the body.
void appendRecord(QByteArray &out, quint16 id, const QByteArray &data)
{
    appendU16(out, id);
    appendU16(out, quint16(data.size()));
    out.append(data);
}

// True when every UTF-16 unit is below 0x100, so one byte per character is enough; an empty text
// gives true.
bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Resizes once and fills in place; wide text gives each unit low byte first, narrow text only the
// low byte, which is lossless only when fitsLatin1 holds.
void appendChars(QByteArray &out, QStringView text, bool wide)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * (wide ? 2 : 1));
    char *target = out.data() + start;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        *target++ = char(unit & 0xFF);
        if (wide)
            *target++ = char(unit >> 8);
    }
}

// A string with a one-byte count (sheet and font names).
void appendShortString(QByteArray &out, QStringView text)
{
    // The count byte holds characters, not bytes; the flags byte 1 marks two-byte characters.
    const bool wide = !fitsLatin1(text);
    appendU8(out, quint8(text.size()));
    appendU8(out, wide ? 1 : 0);
    appendChars(out, text, wide);
}

// `substream` is 0x0005 for the globals and 0x0010 for a worksheet, as the callers pass it.
QByteArray bof(quint16 substream)
{
    QByteArray data;
    appendU16(data, 0x0600);
    appendU16(data, substream);
    appendU16(data, 0x0DBB); // build
    appendU16(data, 0x07CC); // year
    appendU32(data, 0);
    appendU32(data, 0x06); // lowest version that can read the file: BIFF8
    return data;
}

QByteArray font()
{
    QByteArray data;
    appendU16(data, 240); // 12 point, in twentieths
    appendU16(data, 0); // plain
    appendU16(data, 0x7FFF); // automatic colour
    appendU16(data, 400); // normal weight
    appendU16(data, 0);
    appendU8(data, 0);
    appendU8(data, 0);
    appendU8(data, 0x86); // GB2312 character set
    appendU8(data, 0);
    appendShortString(data, u"宋体");
    return data;
}

// `style` chooses a style XF, which has no parent, over a cell XF whose parent is style XF 0.
QByteArray xf(bool style, quint16 numberFormat = 0)
{
    QByteArray data;
    appendU16(data, 0); // font
    appendU16(data, numberFormat); // 0: General
    appendU16(data, style ? 0xFFF5 : 0x0001); // locked; style XFs have no parent
    appendU8(data, 0x20); // aligned at the bottom
    appendU8(data, 0);
    appendU8(data, 0);
    // A cell XF takes nothing from its style, its number format only when
    // it has none of its own.
    appendU8(data, style ? 0x00 : (numberFormat != 0 ? 0xFC : 0xF8));
    appendU32(data, 0);
    appendU32(data, 0);
    appendU16(data, 0x20C0); // default pattern colours
    return data;
}

// The shared-string table: strings run on into CONTINUE records, the
// characters of a split string resuming after a new flags byte.
void appendSst(QByteArray &out, const std::vector<QString> &strings, quint32 references)
{
    QByteArray data;
    appendU32(data, references);
    appendU32(data, quint32(strings.size()));
    quint16 id = record::kSst;
    // The first record flushed is the SST itself and every later one a CONTINUE; the buffer starts
    // empty again.
    const auto flush = [&] {
        appendRecord(out, id, data);
        data.clear();
        id = record::kContinue;
    };
    for (const QString &text : strings) {
        const bool wide = !fitsLatin1(text);
        const int width = wide ? 2 : 1;
        // Keeps a string's two-byte count, its flags byte and at least one character in one
        // record, so a string header is never split.
        if (data.size() + 3 + width > kMaxRecordData)
            flush();
        appendU16(data, quint16(text.size()));
        appendU8(data, wide ? 1 : 0);
        qsizetype done = 0;
        for (;;) {
            // Room counted in characters. The check above leaves room for at least one, so each
            // pass advances; e.g. 8220 bytes used with wide text leaves 2 characters.
            const qsizetype room = (kMaxRecordData - data.size()) / width;
            const qsizetype n = std::min(room, text.size() - done);
            appendChars(data, QStringView(text).sliced(done, n), wide);
            done += n;
            if (done == text.size())
                break;
            flush();
            appendU8(data, wide ? 1 : 0);
        }
    }
    // Always writes the SST, even with no strings: an 8-byte body of two counts.
    flush();
}

// The XF of day cells, after the plain cell XF, and its number format: the
// first number a workbook may give a format of its own.
constexpr quint16 kDateXf = kCellXf + 1;
constexpr quint16 kDateFormat = 164;

// The globals substream: one BOUNDSHEET per name, whose stream offsets are
// patched at `sheetOffsetsAt` once the sheets' places are known. With
// `dates`, the day format and its XF follow the plain cell XF.
QByteArray globals(const QStringList &sheetNames, bool dates, const std::vector<QString> &strings,
                   quint32 references, std::vector<qsizetype> &sheetOffsetsAt)
{
    // Record order: BOF, code page, WINDOW1, date mode, fonts, format, XFs, style, sheets, SST,
    // EOF.
    QByteArray out;
    appendRecord(out, record::kBof, bof(0x0005));
    QByteArray data;
    appendU16(data, 1200); // strings are UTF-16
    appendRecord(out, record::kCodePage, data);

    data.clear();
    appendU16(data, 0x0168);
    appendU16(data, 0x001E);
    appendU16(data, 0x3A5C);
    appendU16(data, 0x2328);
    appendU16(data, 0x0038); // scroll bars and sheet tabs shown
    appendU16(data, 0);
    appendU16(data, 0);
    appendU16(data, 1);
    appendU16(data, 0x0258);
    appendRecord(out, record::kWindow1, data);

    data.clear();
    // 0 selects the 1900 date system that serialOf counts in.
    appendU16(data, 0);
    appendRecord(out, record::kDateMode, data);

    // Font number 4 does not exist in the format: four fonts are enough.
    for (int i = 0; i < 4; ++i)
        appendRecord(out, record::kFont, font());
    if (dates) {
        data.clear();
        appendU16(data, kDateFormat);
        const QString format = u"yyyy-mm-dd"_s;
        appendU16(data, quint16(format.size()));
        appendU8(data, 0);
        appendChars(data, format, false);
        appendRecord(out, record::kFormat, data);
    }
    // The order fixes the XF numbers: styles 0 to 15, plain cell XF 16 (kCellXf), then the day XF
    // 17 (kDateXf) only when `dates`.
    for (int i = 0; i < 16; ++i)
        appendRecord(out, record::kXf, xf(true));
    appendRecord(out, record::kXf, xf(false));
    if (dates)
        appendRecord(out, record::kXf, xf(false, kDateFormat));

    data.clear();
    appendU16(data, 0x8000); // built-in style on XF 0
    appendU8(data, 0); // Normal
    appendU8(data, 0xFF);
    appendRecord(out, record::kStyle, data);

    for (const QString &sheetName : sheetNames) {
        data.clear();
        appendU32(data, 0); // patched once the sheet's place is known
        appendU8(data, 0); // visible
        appendU8(data, 0); // worksheet
        // The name is cut to 31 characters.
        appendShortString(data, QStringView(sheetName).left(31));
        // Skips the 4-byte record header, pointing at the zero offset field just written.
        sheetOffsetsAt.push_back(out.size() + 4);
        appendRecord(out, record::kBoundSheet, data);
    }

    appendSst(out, strings, references);
    appendRecord(out, record::kEof, {});
    return out;
}

// Last row and column are stored one past the end, e.g. rows 2 to 5 and columns 0 to 3 give 2, 6,
// 0, 4; with no cell every field is zero.
void appendDimensions(QByteArray &out, bool any, quint32 firstRow, quint32 lastRow,
                      quint16 firstColumn, quint16 lastColumn)
{
    QByteArray data;
    appendU32(data, any ? firstRow : 0);
    appendU32(data, any ? lastRow + 1 : 0);
    appendU16(data, any ? firstColumn : 0);
    appendU16(data, any ? quint16(lastColumn + 1) : 0);
    appendU16(data, 0);
    appendRecord(out, record::kDimensions, data);
}

// `selected`: the sheet shown when the workbook opens (only the first).
void appendWindow2(QByteArray &out, bool selected)
{
    QByteArray data;
    // grid, headers, zeros, outline symbols; selected and shown
    appendU16(data, selected ? 0x06B6 : 0x00B6);
    appendU16(data, 0);
    appendU16(data, 0);
    appendU32(data, 64); // automatic grid colour
    appendU16(data, 0);
    appendU16(data, 0);
    appendU32(data, 0);
    appendRecord(out, record::kWindow2, data);
}

void appendCell(QByteArray &out, quint16 id, quint32 row, quint16 column, quint16 xf,
                const QByteArray &value)
{
    QByteArray data;
    // The row is cut to 16 bits; rows below kMaxRows (at most 65535) fit.
    appendU16(data, quint16(row));
    appendU16(data, column);
    appendU16(data, xf);
    data.append(value);
    appendRecord(out, id, data);
}

// A day as the serial number of the 1900 date system, which counts a 29
// February 1900 that never was: every day from March 1900 on is one more.
double serialOf(QDate day)
{
    // Example: 1 January 1900 is 1 day after the base, giving 1; 28 February is 59; 1 March is 60
    // days after the base and gives 61.
    const qint64 days = QDate(1899, 12, 31).daysTo(day);
    return double(day >= QDate(1900, 3, 1) ? days + 1 : days);
}

} // namespace

QByteArray buildTableWorkbookStream(const QList<TableSheet> &sheets)
{
    // First pass over all sheets: distinct texts, cut to kMaxCellText, numbered in order of first
    // appearance; every non-empty text cell counts as one reference, duplicates included.
    std::vector<QString> strings;
    QHash<QString, quint32> index;
    quint32 references = 0;
    bool dates = false;
    QStringList names;
    for (const TableSheet &sheet : sheets) {
        names << sheet.name;
        for (const TableRow &row : sheet.rows) {
            for (const TableCell &cell : row) {
                // One day cell in any sheet makes globals() write the day format and its XF.
                dates = dates || cell.kind == TableCell::Kind::Date;
                if (cell.kind != TableCell::Kind::Text || cell.text.isEmpty())
                    continue;
                const QString text = cell.text.left(kMaxCellText);
                if (!index.contains(text)) {
                    index.insert(text, quint32(strings.size()));
                    strings.push_back(text);
                }
                ++references;
            }
        }
    }
    std::vector<qsizetype> sheetOffsetsAt;
    QByteArray out = globals(names, dates, strings, references, sheetOffsetsAt);
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        const QList<TableRow> &rows = sheets[s].rows;
        // The stream length here is where this sheet's BOF is about to go.
        putU32(out, sheetOffsetsAt[size_t(s)], quint32(out.size()));
        appendRecord(out, record::kBof, bof(0x0010));
        // The widest row, capped at kMaxColumns.
        quint16 columns = 0;
        for (const TableRow &row : rows)
            columns =
                quint16(std::max<qsizetype>(columns, std::min<qsizetype>(row.size(), kMaxColumns)));
        // Example: 3 rows, widest 5 cells give rows 0 to 2 and columns 0 to 4; no rows or no cells
        // give zero dimensions.
        appendDimensions(out, !rows.isEmpty() && columns > 0, 0, quint32(rows.size() - 1), 0,
                         quint16(columns - 1));
        for (qsizetype r = 0; r < rows.size() && r < qsizetype(kMaxRows); ++r) {
            for (qsizetype c = 0; c < rows[r].size() && c < qsizetype(kMaxColumns); ++c) {
                const TableCell &cell = rows[r][c];
                QByteArray value;
                switch (cell.kind) {
                case TableCell::Kind::Text:
                    if (cell.text.isEmpty())
                        continue;
                    // Looks up the same cut text the first pass inserted.
                    appendU32(value, index.value(cell.text.left(kMaxCellText)));
                    appendCell(out, record::kLabelSst, quint32(r), quint16(c), kCellXf, value);
                    break;
                case TableCell::Kind::Number:
                    appendF64(value, cell.number);
                    appendCell(out, record::kNumber, quint32(r), quint16(c), kCellXf, value);
                    break;
                case TableCell::Kind::Date:
                    appendF64(value, serialOf(cell.date));
                    appendCell(out, record::kNumber, quint32(r), quint16(c), kDateXf, value);
                    break;
                }
            }
        }
        // Only the first sheet is marked selected.
        appendWindow2(out, s == 0);
        appendRecord(out, record::kEof, {});
    }
    return out;
}

QByteArray buildTableWorkbookFile(const QList<TableSheet> &sheets)
{
    // An empty result for no sheets or for a sheet with more rows than kMaxRows.
    if (sheets.isEmpty())
        return {};
    for (const TableSheet &sheet : sheets) {
        if (sheet.rows.size() > qsizetype(kMaxRows))
            return {};
    }
    return buildCompoundFile(u"Workbook"_s, buildTableWorkbookStream(sheets));
}

QByteArray buildTextWorkbookStream(const QString &sheetName, const std::vector<TextCell> &cells)
{
    // `cellStrings` runs parallel to `cells`; empty texts get a 0 that is never written.
    std::vector<QString> strings;
    QHash<QString, quint32> index;
    index.reserve(qsizetype(cells.size()));
    std::vector<quint32> cellStrings;
    cellStrings.reserve(cells.size());
    quint32 references = 0;
    quint32 firstRow = 0, lastRow = 0;
    quint16 firstColumn = 0, lastColumn = 0;
    bool any = false;
    for (const TextCell &cell : cells) {
        if (cell.text.isEmpty()) {
            cellStrings.push_back(0);
            continue;
        }
        auto it = index.constFind(cell.text);
        if (it == index.cend()) {
            it = index.insert(cell.text, quint32(strings.size()));
            strings.push_back(cell.text);
        }
        cellStrings.push_back(*it);
        ++references;
        // The bounds start from the first non-empty cell, so empty cells do not widen the
        // dimensions.
        if (!any) {
            firstRow = lastRow = cell.row;
            firstColumn = lastColumn = cell.column;
            any = true;
        }
        firstRow = std::min(firstRow, cell.row);
        lastRow = std::max(lastRow, cell.row);
        firstColumn = std::min(firstColumn, cell.column);
        lastColumn = std::max(lastColumn, cell.column);
    }

    std::vector<qsizetype> sheetOffsetsAt;
    QByteArray out = globals({sheetName}, false, strings, references, sheetOffsetsAt);
    // One sheet, so one offset to patch with the position of its BOF.
    putU32(out, sheetOffsetsAt.front(), quint32(out.size()));

    appendRecord(out, record::kBof, bof(0x0010));
    appendDimensions(out, any, firstRow, lastRow, firstColumn, lastColumn);

    // Each LABELSST record is 14 bytes: a 4-byte header and a 10-byte body.
    out.reserve(out.size() + qsizetype(references) * 14 + 64);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].text.isEmpty())
            continue;
        char label[14];
        // The LABELSST record built by hand: id, body length 10, row, column and XF as 16-bit
        // values, then the 32-bit string index, all low byte first.
        const quint16 fields[] = {record::kLabelSst, 10, quint16(cells[i].row), cells[i].column,
                                  kCellXf};
        for (int f = 0; f < 5; ++f) {
            label[2 * f] = char(fields[f] & 0xFF);
            label[2 * f + 1] = char(fields[f] >> 8);
        }
        for (int b = 0; b < 4; ++b)
            label[10 + b] = char((cellStrings[i] >> (8 * b)) & 0xFF);
        out.append(label, sizeof label);
    }

    // The only sheet is the selected one.
    appendWindow2(out, true);
    appendRecord(out, record::kEof, {});
    return out;
}

QByteArray buildTextWorkbookFile(const QString &sheetName, const std::vector<TextCell> &cells)
{
    return buildCompoundFile(u"Workbook"_s, buildTextWorkbookStream(sheetName, cells));
}

} // namespace songtao::xls
