#include "workbook/sheetxml.h"

#include "workbook/xmlparts.h"
#include "workbook/xmltext.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace songtao::xlsx {

using xls::Cell;
using xls::CellKind;
using xls::SheetData;

namespace {

// Below this a second thread costs about what it saves.
constexpr size_t kHalvesFrom = 1024 * 1024;

// A worksheet's cells as its elements go by. Only the elements a cell
// needs are looked at; everything else is passed over, whatever it holds.
class SheetHandler : public XmlHandler
{
public:
    SheetHandler(SheetData &sheet, const std::vector<bool> &xfIsDate, bool date1904)
        : m_sheet(sheet), m_xfIsDate(xfIsDate), m_date1904(date1904)
    { }
    bool sorted = true;

    // True when a cell's place may depend on rows before the XML this
    // handler saw: a cell outside any row, or a first row without its
    // number, takes its place from the rows before.
    bool needsEarlierRows() const { return m_cellBeforeRow || (m_seenRow && !m_firstRowNumbered); }

    bool start(const char *name, const char **attributes) override
    {
        const std::string_view local = localName(name);
        if (m_inCell)
            return startInCell(local);
        if (local == "c")
            return startCell(attributes);
        if (local == "row")
            return startRow(attributes);
        if (local == "dimension") {
            // Only checked: nothing is sized from it.
            const char *ref = attributeValue(attributes, "ref");
            std::string_view corners = ref ? ref : "";
            for (;;) {
                const size_t colon = corners.find(':');
                quint32 r = 0, c = 0;
                if (!parseReference(corners.substr(0, colon), r, c))
                    return false;
                if (colon == std::string_view::npos)
                    break;
                corners.remove_prefix(colon + 1);
            }
        }
        return true;
    }

    bool end(const char *) override
    {
        if (!m_inCell)
            return true;
        if (m_inInline) {
            if (m_inline.end()) {
                m_inInline = false;
                m_hasInline = true;
            }
            return true;
        }
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        if (m_inValue) {
            m_inValue = false;
            // openpyxl writes an empty <v/> for a formula it never computed.
            m_hasValue = !m_value.empty();
            return true;
        }
        m_inCell = false;
        return finishCell();
    }

    void text(std::string_view text) override
    {
        if (m_inValue)
            m_value.append(text);
        else if (m_inInline)
            m_inline.text(text);
    }

private:
    bool startRow(const char **attributes)
    {
        const char *r = attributeValue(attributes, "r");
        if (!m_seenRow) {
            m_seenRow = true;
            m_firstRowNumbered = r && *r;
        }
        if (r && *r) {
            uint number = 0;
            if (!parseNumber(std::string_view(r), number) || number == 0 || number > kMaxRows)
                return false;
            m_row = number - 1;
        } else {
            m_row = m_nextRow;
        }
        if (m_row >= kMaxRows)
            return false;
        m_nextRow = m_row + 1;
        m_nextColumn = 0;
        return true;
    }

    bool startCell(const char **attributes)
    {
        m_cellBeforeRow = m_cellBeforeRow || !m_seenRow;
        m_cellRow = m_row;
        m_column = quint32(m_nextColumn);
        m_type.clear();
        m_style = 0;
        for (const char **at = attributes; *at; at += 2) {
            const std::string_view name = localName(*at);
            if (name == "r") {
                if (!parseReference(std::string_view(at[1]), m_cellRow, m_column))
                    return false;
            } else if (name == "t") {
                m_type = at[1];
            } else if (name == "s") {
                if (!parseNumber(trimmed(at[1]), m_style))
                    m_style = 0;
            }
        }
        if (m_column >= kMaxColumns)
            return false;
        m_nextColumn = qint64(m_column) + 1;
        m_inCell = true;
        m_inValue = m_inInline = m_hasValue = m_hasInline = m_formula = false;
        m_skipDepth = 0;
        return true;
    }

    bool startInCell(std::string_view local)
    {
        if (m_inInline) {
            m_inline.start(local);
        } else if (m_skipDepth > 0) {
            ++m_skipDepth;
        } else if (m_inValue) {
            return false; // a value is text alone
        } else if (local == "v") {
            m_inValue = true;
            m_value.clear();
        } else if (local == "is") {
            m_inInline = true;
            m_inline.begin();
        } else {
            m_formula = m_formula || local == "f";
            m_skipDepth = 1;
        }
        return true;
    }

    bool finishCell()
    {
        Cell cell{m_cellRow, quint16(m_column), CellKind::Number, 0, 0};
        const std::string_view value = trimmed(m_value);
        if (m_type == "inlineStr" || (m_hasInline && m_type.empty())) {
            if (!m_hasInline)
                return true;
            cell.kind = CellKind::OwnText;
            cell.text = quint32(m_sheet.ownTexts.size());
            if (!m_sheet.ownTexts.append(m_inline.result()))
                return false;
        } else if (!m_hasValue) {
            return true; // a styled empty cell, or a formula never computed
        } else if (m_type.empty() || m_type == "n") {
            if (!parseNumber(value, cell.number))
                return false;
            const bool date =
                m_style >= 0 && size_t(m_style) < m_xfIsDate.size() && m_xfIsDate[size_t(m_style)];
            cell.kind = date ? CellKind::Date : CellKind::Number;
        } else if (m_type == "s") {
            if (!parseNumber(value, cell.text) || cell.text >= m_sheet.sharedStrings->size())
                return false;
            cell.kind = CellKind::SharedText;
        } else if (m_type == "str") {
            cell.kind = CellKind::OwnText;
            cell.text = quint32(m_sheet.ownTexts.size());
            if (!m_sheet.ownTexts.append(unescapeText(fromUtf8(m_value))))
                return false;
        } else if (m_type == "b") {
            cell.kind = CellKind::Boolean;
            cell.number = isTrue(value) ? 1 : 0;
        } else if (m_type == "e") {
            cell.kind = CellKind::Error;
        } else if (m_type == "d") {
            const auto serial = isoSerial(fromUtf8(value), m_date1904);
            cell.kind = serial ? CellKind::Date : CellKind::Error;
            cell.number = serial.value_or(0);
        } else {
            return false;
        }
        if (m_sheet.textOnly
            && (m_formula || (cell.kind != CellKind::SharedText && cell.kind != CellKind::OwnText)))
            m_sheet.textOnly = false;
        std::vector<Cell> &cells = m_sheet.cells;
        if (!cells.empty()) {
            const Cell &last = cells.back();
            sorted = sorted
                && (last.row < cell.row || (last.row == cell.row && last.column < cell.column));
        }
        cells.push_back(cell);
        return true;
    }

    SheetData &m_sheet;
    const std::vector<bool> &m_xfIsDate;
    bool m_date1904;

    bool m_seenRow = false;
    bool m_firstRowNumbered = false;
    bool m_cellBeforeRow = false;
    quint32 m_row = 0; // of the current <row>, from its r or counted
    quint32 m_nextRow = 0;
    qint64 m_nextColumn = 0;

    // The cell being read.
    bool m_inCell = false;
    quint32 m_cellRow = 0;
    quint32 m_column = 0;
    std::string m_type;
    int m_style = 0;
    int m_skipDepth = 0; // inside a child that is passed over
    bool m_inValue = false;
    bool m_hasValue = false;
    std::string m_value;
    bool m_inInline = false;
    bool m_hasInline = false;
    StringItem m_inline;
    bool m_formula = false;
};

// Watches the first half of a split sheet: it must stop just past the end
// tag of a row that stands directly in <sheetData>, with nothing left open
// but <worksheet> and <sheetData>. Only then does the second half, read
// after the sheet's own beginning, continue the XML exactly as one reader
// would.
class FirstHalfWatch : public XmlHandler
{
public:
    explicit FirstHalfWatch(XmlHandler &cells) : m_cells(cells) { }
    void watch(const XmlStream *stream) { m_stream = stream; }
    bool endedAfterRowAt(qint64 split) const
    {
        return m_rowEndedAt == split && m_depth == 2 && m_inSheetData;
    }

    bool start(const char *name, const char **attributes) override
    {
        ++m_depth;
        if (m_depth == 2)
            m_inSheetData = localName(name) == "sheetData";
        m_rowEndedAt = -1;
        return m_cells.start(name, attributes);
    }
    bool end(const char *name) override
    {
        const bool rowEnded = m_depth == 3 && m_inSheetData && localName(name) == "row";
        --m_depth;
        if (m_depth < 2)
            m_inSheetData = false;
        m_rowEndedAt = rowEnded && m_stream ? m_stream->eventEnd() : -1;
        return m_cells.end(name);
    }
    void text(std::string_view text) override
    {
        m_rowEndedAt = -1;
        m_cells.text(text);
    }

private:
    XmlHandler &m_cells;
    const XmlStream *m_stream = nullptr;
    int m_depth = 0;
    bool m_inSheetData = false;
    qint64 m_rowEndedAt = -1;
};

// Finds where the start tag of <sheetData> ends: the sheet's beginning,
// which the second half is read after.
class SheetBeginning : public XmlHandler
{
public:
    void watch(const XmlStream *stream) { m_stream = stream; }
    qint64 end() const { return m_end; }

    bool start(const char *name, const char **) override
    {
        ++m_depth;
        if (m_depth == 2 && localName(name) == "sheetData") {
            m_end = m_stream->eventEnd();
            return false; // found: nothing more to read
        }
        return true;
    }
    bool end(const char *) override
    {
        --m_depth;
        return true;
    }

private:
    const XmlStream *m_stream = nullptr;
    int m_depth = 0;
    qint64 m_end = -1;
};

qint64 sheetBeginningEnd(std::string_view xml)
{
    SheetBeginning beginning;
    XmlStream stream(beginning);
    beginning.watch(&stream);
    constexpr size_t kPiece = 16 * 1024;
    for (size_t at = 0; at < xml.size() && beginning.end() < 0; at += kPiece) {
        if (!stream.feed(xml.substr(at, kPiece), false))
            break;
    }
    return beginning.end();
}

SheetData emptySheet(const SheetContext &context, size_t xmlSize)
{
    SheetData sheet;
    sheet.date1904 = context.date1904;
    sheet.sharedStrings = context.sharedStrings;
    // A cell with a value takes 20 bytes or more of XML.
    sheet.cells.reserve(std::min<size_t>(xmlSize / 20, size_t(1) << 22));
    return sheet;
}

bool inOrder(const Cell &a, const Cell &b)
{
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}

// Writers keep cells in order; when one did not, the last value given for
// a cell wins, as in a spreadsheet program.
void putInOrder(std::vector<Cell> &cells)
{
    std::stable_sort(cells.begin(), cells.end(), inOrder);
    std::vector<Cell> unique;
    unique.reserve(cells.size());
    for (const Cell &cell : cells) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
            unique.back() = cell;
        else
            unique.push_back(cell);
    }
    cells = std::move(unique);
}

std::optional<SheetData> readWhole(std::string_view xml, const SheetContext &context)
{
    SheetData sheet = emptySheet(context, xml.size());
    SheetHandler handler(sheet, context.xfIsDate, context.date1904);
    XmlStream stream(handler);
    if (!stream.feed(xml, true))
        return std::nullopt;
    if (!handler.sorted)
        putInOrder(sheet.cells);
    return sheet;
}

// The sheet read by two threads, one half each, split after a row's end
// tag near the middle. Nothing when the XML does not allow a split that
// reads exactly as the whole would, or either half fails: the caller then
// reads it whole, which also gives the verdict on a damaged part.
std::optional<SheetData> readInHalves(std::string_view xml, const SheetContext &context,
                                      const std::function<void()> &releaseXml = {})
{
    const qint64 beginning = sheetBeginningEnd(xml);
    if (beginning < 0)
        return std::nullopt;
    constexpr std::string_view kRowEnd = "</row>";
    const size_t found = xml.find(kRowEnd, std::max(size_t(beginning), xml.size() / 2));
    if (found == std::string_view::npos || found + kRowEnd.size() >= xml.size())
        return std::nullopt;
    const size_t split = found + kRowEnd.size();

    // Each half's cells live on its own thread's stack and heap until it is
    // done: two handlers side by side would share cache lines, and their
    // writes would slow both threads.
    std::optional<std::pair<SheetData, bool>> secondHalf; // cells, and whether in order
    std::thread worker;
    try {
        worker = std::thread([&] {
            SheetData cells = emptySheet(context, xml.size() - split);
            SheetHandler handler(cells, context.xfIsDate, context.date1904);
            XmlStream stream(handler);
            if (stream.feed(xml.substr(0, size_t(beginning)), false)
                && stream.feed(xml.substr(split), true) && !handler.needsEarlierRows())
                secondHalf.emplace(std::move(cells), handler.sorted);
        });
    } catch (const std::system_error &) {
        return std::nullopt;
    }

    SheetData first = emptySheet(context, xml.size());
    SheetHandler firstCells(first, context.xfIsDate, context.date1904);
    FirstHalfWatch watch(firstCells);
    XmlStream stream(watch);
    watch.watch(&stream);
    const bool firstRead =
        stream.feed(xml.substr(0, split), false) && watch.endedAfterRowAt(qint64(split));
    worker.join();
    if (!firstRead || !secondHalf)
        return std::nullopt;

    // Both halves are read: the XML (often ten times the file) is not
    // needed while they are put together.
    if (releaseXml)
        releaseXml();
    SheetData &second = secondHalf->first;
    const bool sorted = firstCells.sorted && secondHalf->second
        && (first.cells.empty() || second.cells.empty()
            || inOrder(first.cells.back(), second.cells.front()));
    const auto ownOffset = quint32(first.ownTexts.size());
    // Grown once to its size: doubling would hold half as much again unused.
    first.cells.reserve(first.cells.size() + second.cells.size());
    for (Cell cell : second.cells) {
        if (cell.kind == CellKind::OwnText)
            cell.text += ownOffset;
        first.cells.push_back(cell);
    }
    std::vector<Cell>().swap(second.cells);
    if (!first.ownTexts.appendAll(second.ownTexts))
        return std::nullopt;
    second.ownTexts = {};
    first.textOnly = first.textOnly && second.textOnly;
    if (!sorted)
        putInOrder(first.cells);
    return first;
}

} // namespace

std::optional<SheetData> readSheetXml(const QByteArray &xml, const SheetContext &context)
{
    if (size_t(xml.size()) >= kHalvesFrom) {
        if (auto sheet = readSheetXmlInHalves(xml, context))
            return sheet;
    }
    return readSheetXmlWhole(xml, context);
}

std::optional<SheetData> readSheetXml(QByteArray &&xml, const SheetContext &context)
{
    if (size_t(xml.size()) >= kHalvesFrom) {
        QByteArray held = std::move(xml);
        if (auto sheet = readInHalves(std::string_view(held.constData(), size_t(held.size())),
                                      context, [&held] { held = QByteArray(); }))
            return sheet;
        if (held.isNull())
            return std::nullopt; // released only once both halves were read
        return readSheetXmlWhole(held, context);
    }
    return readSheetXmlWhole(xml, context);
}

std::optional<SheetData> readSheetXmlWhole(const QByteArray &xml, const SheetContext &context)
{
    return readWhole(std::string_view(xml.constData(), size_t(xml.size())), context);
}

std::optional<SheetData> readSheetXmlInHalves(const QByteArray &xml, const SheetContext &context)
{
    return readInHalves(std::string_view(xml.constData(), size_t(xml.size())), context);
}

} // namespace songtao::xlsx
