#include "workbook/xlsxreader.h"

#include "workbook/cellformat.h"
#include "workbook/xmlparts.h"
#include "workbook/ziparchive.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace songtao::xlsx {

using xls::Cell;
using xls::CellKind;
using xls::SheetData;

namespace {

struct Relationship
{
    QString id;
    QString type;
    QString target; // resolved part name
};

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString attributeText(const char **attributes, std::string_view local, bool anyNamespace = false)
{
    const char *value = attributeValue(attributes, local, anyNamespace);
    return value ? QString::fromUtf8(value) : QString();
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Whole-text numbers, as QString::toDouble and toUInt read them (a leading
// "+" included); false for anything else or a number out of range.
template<typename Number> bool parseNumber(std::string_view text, Number &out)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

// Control characters and stray underscores are escaped as _xHHHH_ in the
// text of cells.
QString unescapeText(QString text)
{
    qsizetype at = text.indexOf(u"_x"_s);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    while (at >= 0 && at + 7 <= text.size()) {
        bool hex = text[at + 6] == u'_';
        const char16_t unit =
            hex ? char16_t(QStringView(text).sliced(at + 2, 4).toUShort(&hex, 16)) : char16_t(0);
        // Half of a surrogate pair alone is no character: left as written.
        if (hex && !QChar::isSurrogate(unit)) {
            out += QStringView(text).sliced(done, at - done);
            out += QChar(unit);
            done = at + 7;
            at = text.indexOf(u"_x"_s, done);
        } else {
            at = text.indexOf(u"_x"_s, at + 1);
        }
    }
    out += QStringView(text).sliced(done);
    return out;
}

// The text of a string item (<si> or <is>) as its elements go by: its <t>
// (with the text of anything inside it), or the <t> of each rich-text run;
// phonetic guides (<rPh>) are not part of the text.
class StringItem
{
public:
    void begin()
    {
        m_depth = 0;
        m_phonetic = 0;
        m_textAt = 0;
        m_text.clear();
    }
    void start(std::string_view local)
    {
        ++m_depth;
        if (m_textAt > 0 || m_phonetic > 0)
            return;
        if (local == "rPh")
            m_phonetic = m_depth;
        else if (local == "t")
            m_textAt = m_depth;
    }
    // True when the item's own element ended.
    bool end()
    {
        if (m_depth == 0)
            return true;
        if (m_textAt == m_depth)
            m_textAt = 0;
        if (m_phonetic == m_depth)
            m_phonetic = 0;
        --m_depth;
        return false;
    }
    void text(std::string_view text)
    {
        if (m_textAt > 0)
            m_text.append(text);
    }
    QString result() const { return unescapeText(fromUtf8(m_text)); }

private:
    int m_depth = 0; // elements open inside the item
    int m_phonetic = 0; // depth of the open <rPh>, 0 outside one
    int m_textAt = 0; // depth of the open <t>, 0 outside one
    std::string m_text;
};

// Every <Relationship> of a .rels part, wherever it stands.
class RelationshipsHandler : public XmlHandler
{
public:
    explicit RelationshipsHandler(const QString &source) : m_source(source) { }
    std::vector<Relationship> relationships;

    bool start(const char *name, const char **attributes) override
    {
        if (localName(name) != "Relationship")
            return true;
        const char *mode = attributeValue(attributes, "TargetMode");
        if (mode && std::string_view(mode) == "External")
            return true;
        const QString target = resolvePartName(m_source, attributeText(attributes, "Target"));
        if (target.isEmpty())
            return false;
        relationships.push_back(
            {attributeText(attributes, "Id"), attributeText(attributes, "Type"), target});
        return true;
    }
    bool end(const char *) override { return true; }

private:
    const QString &m_source;
};

std::optional<std::vector<Relationship>> readRelationships(const PartSource &parts,
                                                           const QString &source)
{
    const qsizetype slash = source.lastIndexOf(u'/');
    const QString relsName =
        source.left(slash + 1) + u"_rels/"_s + source.mid(slash + 1) + u".rels"_s;
    const auto xml = parts(relsName);
    if (!xml)
        return std::nullopt;
    RelationshipsHandler handler(source);
    if (!parseXml(*xml, handler))
        return std::nullopt;
    return std::move(handler.relationships);
}

const Relationship *findByType(const std::vector<Relationship> &relationships, QStringView typeEnd)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type.endsWith(typeEnd))
            return &relationship;
    }
    return nullptr;
}

bool isTrue(std::string_view value)
{
    return value == "1" || value == "true";
}

// The sheet list and the date system of xl/workbook.xml.
class WorkbookHandler : public XmlHandler
{
public:
    struct Entry
    {
        QString name;
        QString id;
    };
    bool date1904 = false;
    std::vector<Entry> sheets;

    bool start(const char *name, const char **attributes) override
    {
        const std::string_view local = localName(name);
        if (local == "workbookPr") {
            const char *value = attributeValue(attributes, "date1904");
            date1904 = value && isTrue(value);
        } else if (local == "sheet") {
            Entry entry;
            for (const char **at = attributes; *at; at += 2) {
                if (localName(*at) == "name")
                    entry.name = QString::fromUtf8(at[1]);
                else if (localName(*at) == "id" && hasNamespace(*at))
                    entry.id = QString::fromUtf8(at[1]);
            }
            sheets.push_back(std::move(entry));
        }
        return true;
    }
    bool end(const char *) override { return true; }
};

class SharedStringsHandler : public XmlHandler
{
public:
    SharedStringsHandler(std::vector<QString> &strings, qsizetype partSize)
        : m_strings(strings), m_partSize(partSize)
    { }

    bool start(const char *name, const char **attributes) override
    {
        const std::string_view local = localName(name);
        if (m_inItem) {
            m_item.start(local);
        } else if (local == "sst") {
            // Each item takes nine bytes at least: never reserve more than
            // the part could hold.
            qsizetype count = 0;
            if (const char *value = attributeValue(attributes, "uniqueCount"))
                parseNumber(trimmed(value), count);
            m_strings.reserve(size_t(std::clamp<qsizetype>(count, 0, m_partSize / 9)));
        } else if (local == "si") {
            m_inItem = true;
            m_item.begin();
        }
        return true;
    }
    bool end(const char *) override
    {
        if (m_inItem && m_item.end()) {
            m_inItem = false;
            m_strings.push_back(m_item.result());
        }
        return true;
    }
    void text(std::string_view text) override
    {
        if (m_inItem)
            m_item.text(text);
    }

private:
    std::vector<QString> &m_strings;
    qsizetype m_partSize;
    bool m_inItem = false;
    StringItem m_item;
};

// The number format of each cell style (<xf> of <cellXfs>), and which
// formats show dates.
class StylesHandler : public XmlHandler
{
public:
    QHash<int, bool> customFormats; // format id -> shows a date
    std::vector<int> xfFormats;

    bool start(const char *name, const char **attributes) override
    {
        const std::string_view local = localName(name);
        if (local == "numFmt") {
            customFormats.insert(formatId(attributes),
                                 xls::isDateFormatText(attributeText(attributes, "formatCode")));
        } else if (local == "cellXfs") {
            m_inCellXfs = true;
        } else if (local == "xf" && m_inCellXfs) {
            xfFormats.push_back(formatId(attributes));
        }
        return true;
    }
    bool end(const char *name) override
    {
        if (localName(name) == "cellXfs")
            m_inCellXfs = false;
        return true;
    }

private:
    static int formatId(const char **attributes)
    {
        int id = 0;
        const char *value = attributeValue(attributes, "numFmtId");
        return value && parseNumber(trimmed(value), id) ? id : 0;
    }
    bool m_inCellXfs = false;
};

// The serial day number of an ISO 8601 date (cells of type "d").
std::optional<double> isoSerial(const QString &text, bool date1904)
{
    // The wall-clock time as written: a workbook's dates have no zone.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid()) {
        moment = QDateTime(moment.date(), moment.time(), Qt::UTC);
    } else {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        moment = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    const QDateTime epoch(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    double serial = double(epoch.msecsTo(moment)) / 86400000.0;
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && serial < 61)
        serial -= 1;
    return serial >= 0 ? std::optional(serial) : std::nullopt;
}

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

template<typename Text> bool parseReference(Text reference, quint32 &row, quint32 &column)
{
    qsizetype i = 0;
    const qsizetype size = qsizetype(reference.size());
    quint32 letters = 0;
    while (i < size && i < 3) {
        const char16_t c = unit(reference[i]);
        if (c < u'A' || c > u'Z')
            break;
        letters = letters * 26 + quint32(c - u'A' + 1);
        ++i;
    }
    if (i == 0 || letters > kMaxColumns || i == size || i + 7 < size)
        return false;
    quint32 number = 0;
    for (; i < size; ++i) {
        const char16_t c = unit(reference[i]);
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + quint32(c - u'0');
    }
    if (number == 0 || number > kMaxRows)
        return false;
    row = number - 1;
    column = letters - 1;
    return true;
}

// A worksheet's cells as its elements go by. Only the elements a cell
// needs are looked at; everything else is passed over, whatever it holds.
class SheetHandler : public XmlHandler
{
public:
    SheetHandler(SheetData &sheet, const std::vector<bool> &xfIsDate, bool date1904)
        : m_sheet(sheet), m_xfIsDate(xfIsDate), m_date1904(date1904)
    { }
    bool sorted = true;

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
            m_sheet.ownTexts.push_back(m_inline.result());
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
            m_sheet.ownTexts.push_back(unescapeText(fromUtf8(m_value)));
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
        if (m_formula || (cell.kind != CellKind::SharedText && cell.kind != CellKind::OwnText))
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

} // namespace

bool parseCellReference(QStringView reference, quint32 &row, quint32 &column)
{
    return parseReference(reference, row, column);
}

QString resolvePartName(const QString &source, QStringView target)
{
    if (target.isEmpty())
        return {};
    QStringList steps;
    if (!target.startsWith(u'/')) {
        steps = source.split(u'/');
        steps.removeLast(); // the source part's own name
    }
    for (const QStringView step : target.split(u'/')) {
        if (step.isEmpty() || step == u".")
            continue;
        if (step == u"..") {
            if (steps.isEmpty())
                return {};
            steps.removeLast();
            continue;
        }
        steps.append(step.toString());
    }
    return steps.join(u'/');
}

std::optional<XlsxWorkbook> XlsxWorkbook::fromFile(QByteArray file)
{
    auto archive = ZipArchive::open(std::move(file));
    if (!archive)
        return std::nullopt;
    auto shared = std::make_shared<ZipArchive>(std::move(*archive));
    return fromParts([shared](const QString &name) { return shared->read(name); });
}

std::optional<XlsxWorkbook> XlsxWorkbook::fromParts(PartSource parts)
{
    XlsxWorkbook book;
    book.m_parts = std::move(parts);
    if (!book.readGlobals())
        return std::nullopt;
    return book;
}

bool XlsxWorkbook::readGlobals()
{
    const auto root = readRelationships(m_parts, u""_s);
    if (!root)
        return false;
    const Relationship *office = findByType(*root, u"/officeDocument");
    if (!office)
        return false;
    const QString workbookPart = office->target;
    const auto relationships = readRelationships(m_parts, workbookPart);
    const auto workbookXml = m_parts(workbookPart);
    if (!relationships || !workbookXml)
        return false;

    WorkbookHandler workbook;
    if (!parseXml(*workbookXml, workbook) || workbook.sheets.empty())
        return false;
    m_date1904 = workbook.date1904;
    QSet<QString> names;
    for (WorkbookHandler::Entry &entry : workbook.sheets) {
        const auto target = std::find_if(relationships->begin(), relationships->end(),
                                         [&](const Relationship &r) { return r.id == entry.id; });
        // Two names that differ only in letter case cannot be told apart by
        // a name lookup: such a workbook is refused, as for .xls.
        const QString folded = entry.name.toCaseFolded();
        if (entry.name.isEmpty() || target == relationships->end() || names.contains(folded))
            return false;
        names.insert(folded);
        m_sheets.push_back(
            {std::move(entry.name), target->target, target->type.endsWith(u"/worksheet")});
    }

    auto strings = std::make_shared<std::vector<QString>>();
    if (const Relationship *shared = findByType(*relationships, u"/sharedStrings")) {
        const auto xml = m_parts(shared->target);
        if (!xml)
            return false;
        SharedStringsHandler handler(*strings, xml->size());
        if (!parseXml(*xml, handler))
            return false;
    }
    m_sharedStrings = std::move(strings);

    if (const Relationship *styles = findByType(*relationships, u"/styles")) {
        const auto xml = m_parts(styles->target);
        if (!xml)
            return false;
        StylesHandler handler;
        if (!parseXml(*xml, handler))
            return false;
        m_xfIsDate.reserve(handler.xfFormats.size());
        for (const int format : handler.xfFormats) {
            const auto custom = handler.customFormats.constFind(format);
            m_xfIsDate.push_back(custom != handler.customFormats.cend()
                                     ? *custom
                                     : xls::isBuiltInDateFormat(format));
        }
    }
    return true;
}

int XlsxWorkbook::findWorksheet(const QString &name) const
{
    return xls::findWorksheetIn(m_sheets, name);
}

int XlsxWorkbook::firstWorksheet() const
{
    return xls::firstWorksheetIn(m_sheets);
}

std::optional<SheetData> XlsxWorkbook::readSheet(int index) const
{
    if (index < 0 || size_t(index) >= m_sheets.size() || !m_sheets[size_t(index)].isWorksheet)
        return std::nullopt;
    const Sheet &info = m_sheets[size_t(index)];
    const auto xml = m_parts(info.part);
    if (!xml)
        return std::nullopt;

    SheetData sheet;
    sheet.name = info.name;
    sheet.date1904 = m_date1904;
    sheet.sharedStrings = m_sharedStrings;
    std::vector<Cell> &cells = sheet.cells;
    // A cell with a value takes 20 bytes or more of XML.
    cells.reserve(std::min<size_t>(size_t(xml->size()) / 20, size_t(1) << 22));

    SheetHandler handler(sheet, m_xfIsDate, m_date1904);
    if (!parseXml(*xml, handler))
        return std::nullopt;
    if (!handler.sorted) {
        // Writers keep cells in order; when one did not, the last value
        // given for a cell wins, as in a spreadsheet program.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return a.row < b.row || (a.row == b.row && a.column < b.column);
        });
        std::vector<Cell> unique;
        unique.reserve(cells.size());
        for (const Cell &cell : cells) {
            if (!unique.empty() && unique.back().row == cell.row
                && unique.back().column == cell.column)
                unique.back() = cell;
            else
                unique.push_back(cell);
        }
        cells = std::move(unique);
    }
    return sheet;
}

} // namespace songtao::xlsx
