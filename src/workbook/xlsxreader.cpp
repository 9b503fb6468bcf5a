/*
 * Opens an .xlsx package through a part reader and follows its relationship parts from the root to
 * the workbook part. From there it reads once the sheet list, the date system, the shared strings
 * and which cell styles show dates. Each part is parsed by an XmlHandler subclass whose start, end
 * and text callbacks fill plain fields. readGlobals must succeed before a workbook is handed out.
 * readSheet later fetches one worksheet part and passes it to readSheetXml, together with the
 * shared strings, the style flags and the date system.
 */
#include "workbook/xlsxreader.h"

#include "workbook/cellformat.h"
#include "workbook/sheetxml.h"
#include "workbook/xmlparts.h"
#include "workbook/xmltext.h"
#include "workbook/ziparchive.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace songtao::xlsx {

using xls::SheetData;

namespace {

// One entry of a .rels part, with its Target already turned by resolvePartName into a part name
// counted from the package root.
struct Relationship
{
    QString id;
    QString type;
    QString target; // resolved part name
};

// A missing attribute gives a null QString; present values are decoded from UTF-8.
QString attributeText(const char **attributes, std::string_view local, bool anyNamespace = false)
{
    const char *value = attributeValue(attributes, local, anyNamespace);
    return value ? QString::fromUtf8(value) : QString();
}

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
        // External targets point outside the package, so they are dropped rather than resolved as
        // part names.
        const char *mode = attributeValue(attributes, "TargetMode");
        if (mode && std::string_view(mode) == "External")
            return true;
        const QString target = resolvePartName(m_source, attributeText(attributes, "Target"));
        // A Target that resolves to nothing, because it is empty or climbs above the root with
        // "..", makes the whole .rels part fail.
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
    // The relationships of "xl/workbook.xml" live in "xl/_rels/workbook.xml.rels". For the package
    // root, source "" gives slash -1 and the name "_rels/.rels".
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

// The type is matched on its end, so any URI prefix before the suffix is accepted; the first match
// wins.
const Relationship *findByType(const std::vector<Relationship> &relationships, QStringView typeEnd)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type.endsWith(typeEnd))
            return &relationship;
    }
    return nullptr;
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
        // An absent date1904 attribute counts as false.
        if (local == "workbookPr") {
            const char *value = attributeValue(attributes, "date1904");
            date1904 = value && isTrue(value);
        } else if (local == "sheet") {
            Entry entry;
            for (const char **at = attributes; *at; at += 2) {
                // Only an id attribute carrying a namespace links the sheet to the workbook's
                // relationships; a bare id is ignored.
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
    SharedStringsHandler(xls::TextList &strings, qsizetype partSize)
        : m_strings(strings), m_partSize(partSize)
    { }

    bool start(const char *name, const char **attributes) override
    {
        const std::string_view local = localName(name);
        // Inside an <si>, every nested element goes to m_item, which decides what text the item
        // yields.
        if (m_inItem) {
            m_item.start(local);
        } else if (local == "sst") {
            // Each item takes nine bytes at least: never reserve more than
            // the part could hold.
            qsizetype count = 0;
            if (const char *value = attributeValue(attributes, "uniqueCount"))
                parseNumber(trimmed(value), count);
            // For a 900-byte part that claims a uniqueCount of 1,000,000, this reserves 100 texts.
            // A missing or negative count reserves nothing.
            m_strings.reserve(size_t(std::clamp<qsizetype>(count, 0, m_partSize / 9)));
        } else if (local == "si") {
            m_inItem = true;
            m_item.begin();
        }
        return true;
    }
    bool end(const char *) override
    {
        // Once m_item reports the <si> closed, its text is stored; an append refused at the buffer
        // cap fails the parse.
        if (m_inItem && m_item.end()) {
            m_inItem = false;
            return m_strings.append(m_item.result());
        }
        return true;
    }
    void text(std::string_view text) override
    {
        if (m_inItem)
            m_item.text(text);
    }

private:
    xls::TextList &m_strings;
    qsizetype m_partSize;
    bool m_inItem = false;
    StringItem m_item;
};

// The number format of each cell style (<xf> of <cellXfs>), and which
// formats show dates.
class StylesHandler : public XmlHandler
{
public:
    // A later <numFmt> with the same id replaces the earlier one.
    QHash<int, bool> customFormats; // format id -> shows a date
    // The format id of each <xf> in <cellXfs>, in order, so a cell's style index is a position in
    // this list.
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
    // 0 when numFmtId is missing or unreadable.
    static int formatId(const char **attributes)
    {
        int id = 0;
        const char *value = attributeValue(attributes, "numFmtId");
        return value && parseNumber(trimmed(value), id) ? id : 0;
    }
    bool m_inCellXfs = false;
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
    // A relative target starts from the source part's folder: source "xl/workbook.xml" with target
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml". An absolute "/xl/styles.xml"
    // starts from the root and gives "xl/styles.xml".
    if (!target.startsWith(u'/')) {
        steps = source.split(u'/');
        steps.removeLast(); // the source part's own name
    }
    for (const QStringView step : target.split(u'/')) {
        // Skipping empty steps drops a leading slash and collapses doubled slashes.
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
    // Shared, so the part source, and every copy of the workbook that holds it, keeps the archive
    // alive after this returns.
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
    // The order is fixed: the root relationships name the workbook part, and only that part's own
    // relationships name the sheets, shared strings and styles.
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
        // A sheet without a name, without a relationship of its id, or whose case-folded name
        // repeats an earlier one fails the whole workbook.
        if (entry.name.isEmpty() || target == relationships->end() || names.contains(folded))
            return false;
        names.insert(folded);
        // Sheets that are not worksheets stay in the list, so indices follow the workbook's order,
        // but they are flagged so that readSheet refuses them.
        m_sheets.push_back(
            {std::move(entry.name), target->target, target->type.endsWith(u"/worksheet")});
    }

    auto strings = std::make_shared<xls::TextList>();
    // Without a sharedStrings relationship the list stays empty; with one, its part must exist and
    // parse.
    if (const Relationship *shared = findByType(*relationships, u"/sharedStrings")) {
        const auto xml = m_parts(shared->target);
        if (!xml)
            return false;
        SharedStringsHandler handler(*strings, xml->size());
        if (!parseXml(*xml, handler))
            return false;
    }
    m_sharedStrings = std::move(strings);

    // Without a styles relationship m_xfIsDate stays empty.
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
            // A custom format decides over the built-in table for its id.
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
    auto xml = m_parts(info.part);
    if (!xml)
        return std::nullopt;

    // The part is moved in, so its bytes can be released once the cells are read.
    auto sheet = readSheetXml(std::move(*xml), {m_sharedStrings, m_xfIsDate, m_date1904});
    if (sheet)
        sheet->name = info.name;
    return sheet;
}

} // namespace songtao::xlsx
