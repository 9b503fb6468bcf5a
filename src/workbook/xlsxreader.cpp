#include "workbook/xlsxreader.h"

#include "workbook/cellformat.h"
#include "workbook/ziparchive.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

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

// A reader that refuses what no workbook holds: a document type
// declaration (and with it any entity of our own making).
class PartReader : public QXmlStreamReader
{
public:
    explicit PartReader(const QByteArray &xml) : QXmlStreamReader(xml) { }

    // The next start element, or false at the end or on an error.
    bool nextStart()
    {
        while (!atEnd()) {
            const TokenType token = readNext();
            if (token == StartElement)
                return true;
            if (token == DTD) {
                raiseError(u"document type declaration"_s);
                return false;
            }
        }
        return false;
    }
    bool finishedCleanly() const { return !hasError(); }
};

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

// The text of a string item (<si> or <is>): its <t>, or the <t> of each
// rich-text run; phonetic guides (<rPh>) are not part of the text.
bool readStringItem(PartReader &xml, QString &out)
{
    out.clear();
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"rPh") {
                phonetic = depth;
            } else if (xml.name() == u"t" && phonetic == 0) {
                out += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                break;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (phonetic == depth)
                phonetic = 0;
            break;
        case QXmlStreamReader::DTD:
            return false;
        default:
            break;
        }
    }
    if (xml.hasError() || depth > 0)
        return false;
    out = unescapeText(std::move(out));
    return true;
}

std::optional<std::vector<Relationship>> readRelationships(const PartSource &parts,
                                                           const QString &source)
{
    const qsizetype slash = source.lastIndexOf(u'/');
    const QString relsName =
        source.left(slash + 1) + u"_rels/"_s + source.mid(slash + 1) + u".rels"_s;
    const auto xml = parts(relsName);
    if (!xml)
        return std::nullopt;
    std::vector<Relationship> relationships;
    PartReader reader(*xml);
    while (reader.nextStart()) {
        if (reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.value("TargetMode"_L1) == u"External")
            continue;
        const QString target = resolvePartName(source, attributes.value("Target"_L1));
        if (target.isEmpty())
            return std::nullopt;
        relationships.push_back(
            {attributes.value("Id"_L1).toString(), attributes.value("Type"_L1).toString(), target});
    }
    if (!reader.finishedCleanly())
        return std::nullopt;
    return relationships;
}

const Relationship *findByType(const std::vector<Relationship> &relationships, QStringView typeEnd)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type.endsWith(typeEnd))
            return &relationship;
    }
    return nullptr;
}

bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// The serial day number of an ISO 8601 date (cells of type "d").
std::optional<double> isoSerial(QStringView text, bool date1904)
{
    // The wall-clock time as written: a workbook's dates have no zone.
    QDateTime moment = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (moment.isValid()) {
        moment = QDateTime(moment.date(), moment.time(), Qt::UTC);
    } else {
        const QDate date = QDate::fromString(text.toString(), Qt::ISODate);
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

} // namespace

bool parseCellReference(QStringView reference, quint32 &row, quint32 &column)
{
    qsizetype i = 0;
    quint32 letters = 0;
    while (i < reference.size() && i < 3) {
        const char16_t c = reference[i].unicode();
        if (c < u'A' || c > u'Z')
            break;
        letters = letters * 26 + quint32(c - u'A' + 1);
        ++i;
    }
    if (i == 0 || letters > kMaxColumns || i == reference.size() || i + 7 < reference.size())
        return false;
    quint32 number = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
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

    PartReader workbook(*workbookXml);
    QSet<QString> names;
    while (workbook.nextStart()) {
        if (workbook.name() == u"workbookPr") {
            const QXmlStreamAttributes attributes = workbook.attributes();
            m_date1904 = isTrue(attributes.value("date1904"_L1));
        } else if (workbook.name() == u"sheet") {
            Sheet sheet;
            QString id;
            const QXmlStreamAttributes attributes = workbook.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.name() == u"name")
                    sheet.name = attribute.value().toString();
                else if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            }
            const auto target = std::find_if(relationships->begin(), relationships->end(),
                                             [&](const Relationship &r) { return r.id == id; });
            // Two names that differ only in letter case cannot be told apart
            // by a name lookup: such a workbook is refused, as for .xls.
            const QString folded = sheet.name.toCaseFolded();
            if (sheet.name.isEmpty() || target == relationships->end() || names.contains(folded))
                return false;
            names.insert(folded);
            sheet.part = target->target;
            sheet.isWorksheet = target->type.endsWith(u"/worksheet");
            m_sheets.push_back(std::move(sheet));
        }
    }
    if (!workbook.finishedCleanly() || m_sheets.empty())
        return false;

    auto strings = std::make_shared<std::vector<QString>>();
    if (const Relationship *shared = findByType(*relationships, u"/sharedStrings")) {
        const auto xml = m_parts(shared->target);
        if (!xml)
            return false;
        PartReader reader(*xml);
        QString text;
        while (reader.nextStart()) {
            if (reader.name() == u"sst") {
                // Each item takes nine bytes at least: never reserve more
                // than the part could hold.
                const QXmlStreamAttributes attributes = reader.attributes();
                const qsizetype count = attributes.value("uniqueCount"_L1).toLongLong();
                strings->reserve(size_t(std::clamp<qsizetype>(count, 0, xml->size() / 9)));
            } else if (reader.name() == u"si") {
                if (!readStringItem(reader, text))
                    return false;
                strings->push_back(text);
            }
        }
        if (!reader.finishedCleanly())
            return false;
    }
    m_sharedStrings = std::move(strings);

    if (const Relationship *styles = findByType(*relationships, u"/styles")) {
        const auto xml = m_parts(styles->target);
        if (!xml)
            return false;
        PartReader reader(*xml);
        QHash<int, bool> customFormats; // format id -> shows a date
        std::vector<int> xfFormats;
        bool inCellXfs = false;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::DTD)
                return false;
            if (token == QXmlStreamReader::EndElement && reader.name() == u"cellXfs")
                inCellXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == u"numFmt") {
                customFormats.insert(attributes.value("numFmtId"_L1).toInt(),
                                     xls::isDateFormatText(attributes.value("formatCode"_L1)));
            } else if (reader.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (reader.name() == u"xf" && inCellXfs) {
                xfFormats.push_back(attributes.value("numFmtId"_L1).toInt());
            }
        }
        if (reader.hasError())
            return false;
        m_xfIsDate.reserve(xfFormats.size());
        for (const int format : xfFormats) {
            const auto custom = customFormats.constFind(format);
            m_xfIsDate.push_back(custom != customFormats.cend() ? *custom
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

    PartReader reader(*xml);
    quint32 row = 0; // of the current <row>, from its r or counted
    quint32 nextRow = 0;
    qint64 nextColumn = 0;
    bool sorted = true;
    QString value;
    QString inlineText;
    while (reader.nextStart()) {
        const QStringView element = reader.name();
        if (element == u"row") {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QStringView r = attributes.value("r"_L1);
            if (!r.isEmpty()) {
                bool ok = false;
                const uint number = r.toUInt(&ok);
                if (!ok || number == 0 || number > kMaxRows)
                    return std::nullopt;
                row = number - 1;
            } else {
                row = nextRow;
            }
            if (row >= kMaxRows)
                return std::nullopt;
            nextRow = row + 1;
            nextColumn = 0;
            continue;
        }
        if (element == u"dimension") {
            // Only checked: nothing is sized from it.
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QStringView corner : attributes.value("ref"_L1).split(u':')) {
                quint32 r = 0, c = 0;
                if (!parseCellReference(corner, r, c))
                    return std::nullopt;
            }
            continue;
        }
        if (element != u"c")
            continue;

        quint32 cellRow = row;
        quint32 column = quint32(nextColumn);
        QString typeText;
        int style = 0;
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringView name = attribute.name();
            if (name == u"r") {
                if (!parseCellReference(attribute.value(), cellRow, column))
                    return std::nullopt;
            } else if (name == u"t") {
                typeText = attribute.value().toString();
            } else if (name == u"s") {
                style = attribute.value().toInt();
            }
        }
        if (column >= kMaxColumns)
            return std::nullopt;
        nextColumn = qint64(column) + 1;

        bool hasValue = false;
        bool hasInline = false;
        bool formula = false;
        int depth = 1;
        while (depth > 0 && !reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::StartElement) {
                if (reader.name() == u"v") {
                    // openpyxl writes an empty <v/> for a formula it never computed.
                    value = reader.readElementText();
                    hasValue = !value.isEmpty();
                } else if (reader.name() == u"is") {
                    if (!readStringItem(reader, inlineText))
                        return std::nullopt;
                    hasInline = true;
                } else {
                    formula = formula || reader.name() == u"f";
                    reader.skipCurrentElement();
                }
            }
        }
        if (reader.hasError())
            return std::nullopt;

        Cell cell{cellRow, quint16(column), CellKind::Number, 0, 0};
        if (typeText == u"inlineStr" || (hasInline && typeText.isEmpty())) {
            if (!hasInline)
                continue;
            cell.kind = CellKind::OwnText;
            cell.text = quint32(sheet.ownTexts.size());
            sheet.ownTexts.push_back(std::move(inlineText));
        } else if (!hasValue) {
            continue; // a styled empty cell, or a formula never computed
        } else if (typeText.isEmpty() || typeText == u"n") {
            bool ok = false;
            cell.number = QStringView(value).trimmed().toDouble(&ok);
            if (!ok)
                return std::nullopt;
            const bool date =
                style >= 0 && size_t(style) < m_xfIsDate.size() && m_xfIsDate[size_t(style)];
            cell.kind = date ? CellKind::Date : CellKind::Number;
        } else if (typeText == u"s") {
            bool ok = false;
            cell.text = QStringView(value).trimmed().toUInt(&ok);
            if (!ok || cell.text >= m_sharedStrings->size())
                return std::nullopt;
            cell.kind = CellKind::SharedText;
        } else if (typeText == u"str") {
            cell.kind = CellKind::OwnText;
            cell.text = quint32(sheet.ownTexts.size());
            sheet.ownTexts.push_back(unescapeText(value));
        } else if (typeText == u"b") {
            cell.kind = CellKind::Boolean;
            cell.number = isTrue(QStringView(value).trimmed()) ? 1 : 0;
        } else if (typeText == u"e") {
            cell.kind = CellKind::Error;
        } else if (typeText == u"d") {
            const auto serial = isoSerial(QStringView(value).trimmed(), m_date1904);
            cell.kind = serial ? CellKind::Date : CellKind::Error;
            cell.number = serial.value_or(0);
        } else {
            return std::nullopt;
        }
        if (formula || (cell.kind != CellKind::SharedText && cell.kind != CellKind::OwnText))
            sheet.textOnly = false;
        if (!cells.empty()) {
            const Cell &last = cells.back();
            sorted = sorted
                && (last.row < cell.row || (last.row == cell.row && last.column < cell.column));
        }
        cells.push_back(cell);
    }
    if (!reader.finishedCleanly())
        return std::nullopt;
    if (!sorted) {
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
