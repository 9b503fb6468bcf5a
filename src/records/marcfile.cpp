#include "records/marcfile.h"

#include "common/numbertext.h"

#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// YAZ's handles, each closed with its own function.
struct MarcHandle
{
    yaz_marc_t marc = yaz_marc_create();
    WRBUF buffer = wrbuf_alloc();
    yaz_iconv_t iconv = nullptr;

    // The line form is written with the marks ISO 2709 separates fields
    // and subfields by (takeRecordFromLines).
    MarcHandle()
    {
        yaz_marc_subfield_str(marc, "\x1f");
        yaz_marc_endline_str(marc, "\x1e");
    }
    MarcHandle(const MarcHandle &) = delete;
    MarcHandle &operator=(const MarcHandle &) = delete;
    ~MarcHandle()
    {
        if (iconv)
            yaz_iconv_close(iconv);
        wrbuf_destroy(buffer);
        yaz_marc_destroy(marc);
    }
    // Texts are turned from `from` into `to` when YAZ writes the record.
    bool convert(const char *to, const char *from)
    {
        iconv = yaz_iconv_open(to, from);
        if (!iconv)
            return false;
        yaz_marc_iconv(marc, iconv);
        return true;
    }
};

QString recordText(int number)
{
    return u"第 "_s + integerText(number) + u" 条记录"_s;
}

// A text of the record, decoded once, as reading through MARCXML has always
// given it: the control characters XML cannot carry (all but tab and line
// end) left out, a carriage return read as a line end. Nothing when the
// bytes are no UTF-8 or hold a character XML forbids (U+FFFE, U+FFFF): such
// a record is damaged (or read in the wrong character set) and is refused.
std::optional<QString> fieldText(QByteArrayView bytes)
{
    bool plain = true;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        return QString::fromLatin1(bytes);
    if (!bytes.isValidUtf8())
        return std::nullopt;
    // A byte order mark opening a value is a character of it, as the XML
    // reader gave it (QString::fromUtf8 would drop it).
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0xFFFE || c == 0xFFFF)
            return std::nullopt;
        if (c == u'\r') {
            kept += u'\n';
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c >= 0x20 || c == u'\t' || c == u'\n') {
            kept += QChar(c);
        }
    }
    return kept;
}

// The text children of an element or attribute YAZ built.
std::optional<QString> nodeText(const xmlNode *children)
{
    QByteArray bytes;
    for (const xmlNode *child = children; child; child = child->next)
        if (child->type == XML_TEXT_NODE && child->content)
            bytes += reinterpret_cast<const char *>(child->content);
    return fieldText(bytes);
}

// An attribute as an XML reader gives it: tab and line ends read as
// blanks. YAZ's tree carries a tag's and an indicator's bytes as the file
// had them; `iconv` turns them into UTF-8 as the other texts were.
std::optional<QString> attributeText(const xmlNode *node, const char *name,
                                     yaz_iconv_t iconv = nullptr)
{
    const xmlAttr *attribute = node->properties;
    while (attribute && xmlStrcmp(attribute->name, reinterpret_cast<const xmlChar *>(name)) != 0)
        attribute = attribute->next;
    if (!attribute)
        return QString();
    QByteArray bytes;
    for (const xmlNode *child = attribute->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE && child->content)
            bytes += reinterpret_cast<const char *>(child->content);
    if (iconv) {
        const std::unique_ptr<std::remove_pointer_t<WRBUF>, decltype(&wrbuf_destroy)> converted(
            wrbuf_alloc(), wrbuf_destroy);
        wrbuf_iconv_write(converted.get(), iconv, bytes.constData(), size_t(bytes.size()));
        wrbuf_iconv_reset(converted.get(), iconv);
        bytes = QByteArray(wrbuf_buf(converted.get()), qsizetype(wrbuf_len(converted.get())));
    }
    std::optional<QString> text = fieldText(bytes);
    if (text) {
        text->replace(u'\t', u' ');
        text->replace(u'\n', u' ');
    }
    return text;
}

bool hasName(const xmlNode *node, const char *name)
{
    return xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// The record YAZ holds, taken from the element tree YAZ builds of it. False
// when YAZ noted a fault while reading it (its complaints become comments
// in the tree), holds no leader it can write from, or a text is unreadable.
bool takeRecordFromTree(MarcHandle &handle, MarcRecord &record)
{
    xmlNode *root = nullptr;
    if (yaz_marc_write_xml(handle.marc, &root, "http://www.loc.gov/MARC21/slim", nullptr, nullptr)
            != 0
        || !root)
        return false;
    const std::unique_ptr<xmlNode, decltype(&xmlFreeNode)> owned(root, xmlFreeNode);
    for (const xmlNode *node = root->children; node; node = node->next) {
        if (node->type == XML_COMMENT_NODE)
            return false;
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (hasName(node, "leader")) {
            const std::optional<QString> leader = nodeText(node->children);
            if (!leader)
                return false;
            record.leader = *leader;
        } else if (hasName(node, "controlfield")) {
            const std::optional<QString> tag = attributeText(node, "tag", handle.iconv);
            const std::optional<QString> data = nodeText(node->children);
            if (!tag || !data)
                return false;
            record.fields.append({*tag, {}, *data, {}});
        } else if (hasName(node, "datafield")) {
            const std::optional<QString> tag = attributeText(node, "tag", handle.iconv);
            const std::optional<QString> first = attributeText(node, "ind1", handle.iconv);
            const std::optional<QString> second = attributeText(node, "ind2", handle.iconv);
            if (!tag || !first || !second)
                return false;
            MarcField field{*tag, *first + *second, {}, {}};
            for (const xmlNode *sub = node->children; sub; sub = sub->next) {
                if (sub->type != XML_ELEMENT_NODE || !hasName(sub, "subfield"))
                    continue;
                const std::optional<QString> code = attributeText(sub, "code");
                const std::optional<QString> value = nodeText(sub->children);
                if (!code || !value)
                    return false;
                field.subfields.append({code->isEmpty() ? QChar() : code->at(0), *value});
            }
            record.fields.append(std::move(field));
        }
    }
    return true;
}

// YAZ's line form of the record it holds, written with separators that no
// ISO 2709 value can hold (the field and subfield marks YAZ split the
// record at), read here: far cheaper than an element tree per record. The
// line form leaves a few hostile shapes unclear (a tag of other bytes than
// letters and digits, a leader holding a line end, a subfield code that is
// no ASCII letter, digit or sign, a data field without subfields beside a control
// field): such a record is taken from the tree instead.
enum class LineTake { Taken, Damaged, Unclear };

constexpr char kFieldMark = '\x1e';
constexpr char kSubfieldMark = '\x1f';

bool isTagByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isPrintableAscii(char c)
{
    return c >= 0x20 && c < 0x7f;
}

LineTake takeRecordFromLines(MarcHandle &handle, MarcRecord &record)
{
    // YAZ notes what it mended while reading as comments; only they are
    // written in this mode.
    wrbuf_rewind(handle.buffer);
    yaz_marc_xml(handle.marc, YAZ_MARC_CHECK);
    if (yaz_marc_write_mode(handle.marc, handle.buffer) != 0 || wrbuf_len(handle.buffer) != 0)
        return LineTake::Damaged;
    wrbuf_rewind(handle.buffer);
    if (yaz_marc_write_line(handle.marc, handle.buffer) != 0)
        return LineTake::Damaged;
    QByteArrayView text(wrbuf_buf(handle.buffer), qsizetype(wrbuf_len(handle.buffer)));
    constexpr qsizetype kLeaderLength = 24;
    if (text.size() < kLeaderLength + 1 || text.at(kLeaderLength) != '\n')
        return LineTake::Unclear;
    const QByteArrayView leaderBytes = text.first(kLeaderLength);
    if (!std::all_of(leaderBytes.begin(), leaderBytes.end(), isPrintableAscii))
        return LineTake::Unclear;
    // YAZ has put a digit there (2 when the file had none).
    const qsizetype indicatorLength = leaderBytes.at(10) - '0';
    record.leader = QString::fromLatin1(leaderBytes);
    text = text.sliced(kLeaderLength + 1);
    // Every field line ends with the field mark; a last line end follows.
    while (text != "\n") {
        const qsizetype end = text.indexOf(kFieldMark);
        if (end < 0)
            return LineTake::Unclear;
        const QByteArrayView line = text.first(end);
        text = text.sliced(end + 1);
        if (line.size() < 4 || !isTagByte(line.at(0)) || !isTagByte(line.at(1))
            || !isTagByte(line.at(2)) || line.at(3) != ' ')
            return LineTake::Unclear;
        const QString tag = QString::fromLatin1(line.first(3));
        const bool controlTag = line.startsWith("00");
        const bool subfieldsFollow =
            line.size() > 4 + indicatorLength && line.at(4 + indicatorLength) == kSubfieldMark;
        if (controlTag == subfieldsFollow)
            return LineTake::Unclear;
        if (controlTag) {
            const std::optional<QString> data = fieldText(line.sliced(4));
            if (!data)
                return LineTake::Damaged;
            record.fields.append({tag, {}, *data, {}});
            continue;
        }
        // Indicators as MARCXML carries them: the first two.
        const QByteArrayView indicators = line.sliced(4, std::min<qsizetype>(2, indicatorLength));
        if (!std::all_of(indicators.begin(), indicators.end(), isPrintableAscii))
            return LineTake::Unclear;
        MarcField field{tag, QString::fromLatin1(indicators), {}, {}};
        QByteArrayView rest = line.sliced(4 + indicatorLength + 1);
        for (;;) {
            const qsizetype next = rest.indexOf(kSubfieldMark);
            const QByteArrayView subfield = next < 0 ? rest : rest.first(next);
            // The code, one character, then a blank, then the value.
            // (A blank there is a code the character set conversion left
            // nothing of.)
            if (subfield.size() < 2 || !isPrintableAscii(subfield.at(0)) || subfield.at(0) == ' '
                || subfield.at(1) != ' ')
                return LineTake::Unclear;
            const std::optional<QString> value = fieldText(subfield.sliced(2));
            if (!value)
                return LineTake::Damaged;
            field.subfields.append({QChar::fromLatin1(subfield.at(0)), *value});
            if (next < 0)
                break;
            rest = rest.sliced(next + 1);
        }
        record.fields.append(std::move(field));
    }
    return LineTake::Taken;
}

// The record YAZ has just read, in our form; false when it is damaged.
bool takeRecord(MarcHandle &handle, MarcRecord &record)
{
    switch (takeRecordFromLines(handle, record)) {
    case LineTake::Taken:
        return true;
    case LineTake::Damaged:
        return false;
    case LineTake::Unclear:
        break;
    }
    record = {};
    return takeRecordFromTree(handle, record);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool looksLikeXml(const QByteArray &bytes)
{
    for (qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

// Each record is checked as it is read: the first damaged one, an empty
// one, or one past the limit ends the reading with the file refused.
bool acceptRecord(MarcReading &reading, MarcRecord &&record, int number, const MarcRecordSink &take)
{
    if (record.fields.isEmpty()) {
        reading.refusal = recordText(number) + u"是空记录，文件可能已损坏"_s;
        return false;
    }
    ++reading.recordCount;
    if (take)
        take(std::move(record));
    else
        reading.records.append(std::move(record));
    return true;
}

// Leader/11, the identifier length: YAZ's writers take that many bytes
// less one as every subfield's code and read past the end of a shorter
// subfield. No MARC format has more than 2; a record saying 3 to 9 is
// refused as damaged before YAZ writes anything of it.
bool identifierLengthIsSafe(char identifierLength)
{
    return identifierLength < '3' || identifierLength > '9';
}

void readIso2709(MarcReading &reading, const QByteArray &bytes, MarcEncoding encoding,
                 const MarcRecordSink &take)
{
    MarcHandle handle;
    if (encoding == MarcEncoding::Gb18030 && !handle.convert("UTF-8", "GB18030")) {
        reading.refusal = u"无法转换 GB18030 文字"_s;
        return;
    }
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype offset = 0;
    int number = 0;
    for (;;) {
        // Line ends between records and a closing DOS end-of-file mark are
        // what some suppliers' programs leave.
        while (offset < size
               && (data[offset] == '\r' || data[offset] == '\n' || data[offset] == '\x1a'))
            ++offset;
        if (offset >= size)
            break;
        if (++number > kMaxMarcRecords) {
            reading.refusal = u"文件中的记录超过 "_s + integerText(kMaxMarcRecords) + u" 条"_s;
            return;
        }
        yaz_marc_reset(handle.marc);
        const int length = yaz_marc_read_iso2709(handle.marc, data + offset, int(size - offset));
        MarcRecord record;
        const bool taken = length > 0 && length <= size - offset
            && identifierLengthIsSafe(data[offset + 11]) && takeRecord(handle, record);
        if (!taken) {
            reading.refusal = recordText(number) + u"已损坏（长度或目录不对，或记录不完整）"_s;
            return;
        }
        if (!acceptRecord(reading, std::move(record), number, take))
            return;
        offset += length;
    }
}

// libxml2 writes its complaints to stderr even when told not to report
// errors (a conversion failing, for one); the refusal says what matters.
void ignoreXmlMessage(void *, const char *, ...)
{ }

bool isElement(const xmlNode *node, const char *name)
{
    return node->type == XML_ELEMENT_NODE
        && xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// The leader YAZ took from a MARCXML record (the text of its leader
// element), held to the same bound.
bool leaderIsSafe(const xmlNode *record)
{
    for (const xmlNode *node = record->children; node; node = node->next) {
        if (!isElement(node, "leader"))
            continue;
        const xmlNode *text = node->children;
        const char *leader = text ? reinterpret_cast<const char *>(text->content) : nullptr;
        return !leader || std::strlen(leader) <= 11 || identifierLengthIsSafe(leader[11]);
    }
    return true;
}

void readMarcXml(MarcReading &reading, const QByteArray &bytes, MarcEncoding encoding,
                 const MarcRecordSink &take)
{
    // No network, no entity expansion, no DTD loading: a file cannot make
    // the parser fetch or grow anything.
    const char *forced = encoding == MarcEncoding::Gb18030 ? "GB18030"
        : encoding == MarcEncoding::Utf8                   ? "UTF-8"
                                                           : nullptr;
    xmlSetGenericErrorFunc(nullptr, ignoreXmlMessage);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(bytes.constData(), int(bytes.size()), "marc.xml", forced,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    const xmlNode *root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root || !(isElement(root, "collection") || isElement(root, "record"))) {
        reading.refusal = u"不是 MARCXML 文件，或文件已损坏"_s;
        return;
    }
    MarcHandle handle;
    int number = 0;
    const auto readOne = [&](const xmlNode *node) {
        if (++number > kMaxMarcRecords) {
            reading.refusal = u"文件中的记录超过 "_s + integerText(kMaxMarcRecords) + u" 条"_s;
            return false;
        }
        yaz_marc_reset(handle.marc);
        MarcRecord record;
        if (yaz_marc_read_xml(handle.marc, node) != 0 || !leaderIsSafe(node)
            || !takeRecord(handle, record)) {
            reading.refusal = recordText(number) + u"已损坏"_s;
            return false;
        }
        return acceptRecord(reading, std::move(record), number, take);
    };
    if (isElement(root, "record")) {
        readOne(root);
        return;
    }
    for (const xmlNode *node = root->children; node; node = node->next)
        if (isElement(node, "record") && !readOne(node))
            return;
}

} // namespace

MarcReading readMarc(const QByteArray &bytes, MarcEncoding encoding)
{
    return readMarc(bytes, encoding, {});
}

MarcReading readMarc(const QByteArray &bytes, MarcEncoding encoding, const MarcRecordSink &take)
{
    MarcReading reading;
    if (bytes.size() > kMaxMarcFileBytes) {
        reading.refusal = u"文件过大（超过 512 MB）"_s;
        return reading;
    }
    reading.isXml = looksLikeXml(bytes);
    if (reading.isXml) {
        reading.encoding = encoding == MarcEncoding::Detect ? MarcEncoding::Utf8 : encoding;
        readMarcXml(reading, bytes, encoding, take);
    } else {
        reading.encoding = encoding != MarcEncoding::Detect ? encoding
            : isValidUtf8(bytes)                            ? MarcEncoding::Utf8
                                                            : MarcEncoding::Gb18030;
        readIso2709(reading, bytes, reading.encoding, take);
    }
    if (reading.refusal.isEmpty() && reading.recordCount == 0)
        reading.refusal = u"文件中没有 MARC 记录"_s;
    if (!reading.refusal.isEmpty()) {
        reading.records.clear();
        reading.recordCount = 0;
    }
    return reading;
}

namespace {

// Our record handed to YAZ, field by field.
void giveRecord(MarcHandle &handle, const MarcRecord &record)
{
    yaz_marc_reset(handle.marc);
    const QByteArray leader = record.leader.toLatin1().leftJustified(24, ' ', true);
    int indicatorLength = 0, identifierLength = 0, baseAddress = 0, lengthOfLength = 0,
        startingPosition = 0, implementationDefined = 0;
    yaz_marc_set_leader(handle.marc, leader.constData(), &indicatorLength, &identifierLength,
                        &baseAddress, &lengthOfLength, &startingPosition, &implementationDefined);
    for (const MarcField &field : record.fields) {
        const QByteArray tag = field.tag.toLatin1();
        if (field.isControl()) {
            const QByteArray data = field.data.toUtf8();
            yaz_marc_add_controlfield(handle.marc, tag.constData(), data.constData(),
                                      size_t(data.size()));
            continue;
        }
        const QByteArray indicators = field.indicators.toLatin1().leftJustified(2, ' ', true);
        yaz_marc_add_datafield(handle.marc, tag.constData(), indicators.constData(), 2);
        for (const MarcSubfield &sub : field.subfields) {
            const QByteArray codeAndData = QString(sub.code + sub.value).toUtf8();
            yaz_marc_add_subfield(handle.marc, codeAndData.constData(), size_t(codeAndData.size()));
        }
    }
}

} // namespace

std::optional<QByteArray> writeMarc(const QList<MarcRecord> &records, bool xml,
                                    MarcEncoding encoding)
{
    const bool gb18030 = encoding == MarcEncoding::Gb18030;
    MarcHandle handle;
    if (gb18030 && !handle.convert("GB18030", "UTF-8"))
        return std::nullopt;
    QByteArray out;
    if (xml) {
        out += gb18030 ? "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n"
                       : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out += "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n";
    }
    for (const MarcRecord &record : records) {
        giveRecord(handle, record);
        yaz_marc_modify_leader(handle.marc, 9, gb18030 ? " " : "a");
        wrbuf_rewind(handle.buffer);
        const int status = xml ? yaz_marc_write_marcxml(handle.marc, handle.buffer)
                               : yaz_marc_write_iso2709(handle.marc, handle.buffer);
        if (status != 0)
            return std::nullopt;
        QByteArray written(wrbuf_buf(handle.buffer), qsizetype(wrbuf_len(handle.buffer)));
        if (xml) {
            // YAZ's MARCXML writer puts its own "a" there whatever was set.
            const qsizetype leader = written.indexOf("<leader>");
            if (leader >= 0 && written.size() > leader + 8 + 9)
                written[leader + 8 + 9] = gb18030 ? ' ' : 'a';
        }
        out += written;
    }
    if (xml)
        out += "</collection>\n";
    return out;
}

} // namespace songtao
