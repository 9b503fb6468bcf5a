#include "records/marcfile.h"

#include "common/numbertext.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// YAZ's handles, each closed with its own function.
struct MarcHandle
{
    yaz_marc_t marc = yaz_marc_create();
    WRBUF buffer = wrbuf_alloc();
    yaz_iconv_t iconv = nullptr;

    MarcHandle() = default;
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

// The record YAZ holds, as YAZ writes it in MARCXML (UTF-8), read back into
// our form. False when YAZ noted a fault while reading it (it writes its
// complaints as XML comments) or the text is no well-formed XML.
bool takeRecord(MarcHandle &handle, MarcRecord &record)
{
    wrbuf_rewind(handle.buffer);
    if (yaz_marc_write_marcxml(handle.marc, handle.buffer) != 0)
        return false;
    QXmlStreamReader xml(
        QByteArray::fromRawData(wrbuf_buf(handle.buffer), qsizetype(wrbuf_len(handle.buffer))));
    MarcField *field = nullptr;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Comment:
            return false;
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == u"leader") {
                record.leader = xml.readElementText();
            } else if (name == u"controlfield") {
                record.fields.append({attributes.value(u"tag"_s).toString(), {}, {}, {}});
                record.fields.last().data = xml.readElementText();
            } else if (name == u"datafield") {
                record.fields.append({attributes.value(u"tag"_s).toString(),
                                      attributes.value(u"ind1"_s).toString()
                                          + attributes.value(u"ind2"_s).toString(),
                                      {},
                                      {}});
                field = &record.fields.last();
            } else if (name == u"subfield" && field) {
                const QString code = attributes.value(u"code"_s).toString();
                field->subfields.append({code.isEmpty() ? QChar() : code.at(0), {}});
                field->subfields.last().value = xml.readElementText();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"datafield")
                field = nullptr;
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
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
bool acceptRecord(MarcReading &reading, MarcRecord &&record, int number)
{
    if (record.fields.isEmpty()) {
        reading.refusal = recordText(number) + u"是空记录，文件可能已损坏"_s;
        return false;
    }
    reading.records.append(std::move(record));
    return true;
}

void readIso2709(MarcReading &reading, const QByteArray &bytes, MarcEncoding encoding)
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
        if (length <= 0 || length > size - offset || !takeRecord(handle, record)) {
            reading.refusal = recordText(number) + u"已损坏（长度或目录不对，或记录不完整）"_s;
            return;
        }
        if (!acceptRecord(reading, std::move(record), number))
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

void readMarcXml(MarcReading &reading, const QByteArray &bytes, MarcEncoding encoding)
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
        if (yaz_marc_read_xml(handle.marc, node) != 0 || !takeRecord(handle, record)) {
            reading.refusal = recordText(number) + u"已损坏"_s;
            return false;
        }
        return acceptRecord(reading, std::move(record), number);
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
    MarcReading reading;
    if (bytes.size() > kMaxMarcFileBytes) {
        reading.refusal = u"文件过大（超过 512 MB）"_s;
        return reading;
    }
    reading.isXml = looksLikeXml(bytes);
    if (reading.isXml) {
        reading.encoding = encoding == MarcEncoding::Detect ? MarcEncoding::Utf8 : encoding;
        readMarcXml(reading, bytes, encoding);
    } else {
        reading.encoding = encoding != MarcEncoding::Detect ? encoding
            : isValidUtf8(bytes)                            ? MarcEncoding::Utf8
                                                            : MarcEncoding::Gb18030;
        readIso2709(reading, bytes, reading.encoding);
    }
    if (reading.refusal.isEmpty() && reading.records.isEmpty())
        reading.refusal = u"文件中没有 MARC 记录"_s;
    if (!reading.refusal.isEmpty())
        reading.records.clear();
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
