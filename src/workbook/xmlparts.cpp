/*
 * Wraps expat so that XML parts are parsed as a stream of start, end and text events handed to an
 * XmlHandler. The parser is created namespace-aware: element and attribute names arrive as the
 * namespace URI, a separator byte, then the local name, and localName(), hasNamespace() and
 * attributeValue() split that form. A Context shared by the callbacks stops the parser the first
 * time the handler returns false or a DOCTYPE appears. After that, no event reaches the handler
 * and feed() fails for good. parseXml() feeds a whole buffer as the last piece.
 */
#include "workbook/xmlparts.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace songtao::xlsx {
namespace {

// A control byte that XML 1.0 does not allow in a document, so it cannot be mistaken for part of a
// namespace URI or a name.
constexpr char kSeparator = '\x01';

struct ParserFree
{
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};

struct Context
{
    XML_Parser parser = nullptr;
    XmlHandler *handler = nullptr;
    bool refused = false;

    void refuse()
    {
        // Stops expat once, non-resumably, so the current XML_Parse() call reports an error.
        if (!refused) {
            refused = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *context = static_cast<Context *>(data);
    // Once refused, the handler is not called again, even for events expat has already queued.
    if (!context->refused && !context->handler->start(name, attributes))
        context->refuse();
}

void XMLCALL onEnd(void *data, const XML_Char *name)
{
    auto *context = static_cast<Context *>(data);
    if (!context->refused && !context->handler->end(name))
        context->refuse();
}

void XMLCALL onText(void *data, const XML_Char *text, int length)
{
    auto *context = static_cast<Context *>(data);
    // Expat may split one run of text across several calls, so the handler receives it in pieces.
    if (!context->refused)
        context->handler->text(std::string_view(text, size_t(length)));
}

void XMLCALL onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    // Any DOCTYPE refuses the whole document, which keeps entity declarations out; parameter
    // entities are also never parsed.
    static_cast<Context *>(data)->refuse();
}

} // namespace

struct XmlStream::Parser
{
    std::unique_ptr<XML_ParserStruct, ParserFree> expat;
    Context context;
    bool failed = false;
};

XmlStream::XmlStream(XmlHandler &handler) : m_parser(std::make_unique<Parser>())
{
    // No encoding is given, so expat uses the one the document declares.
    m_parser->expat.reset(XML_ParserCreateNS(nullptr, kSeparator));
    XML_Parser expat = m_parser->expat.get();
    if (!expat) {
        // With no parser, every feed() returns false and eventEnd() returns -1.
        m_parser->failed = true;
        return;
    }
    // Parser sits behind a unique_ptr, so the context address handed to expat stays fixed while
    // the XmlStream lives.
    m_parser->context = Context{expat, &handler};
    XML_SetUserData(expat, &m_parser->context);
    XML_SetElementHandler(expat, onStart, onEnd);
    XML_SetCharacterDataHandler(expat, onText);
    XML_SetStartDoctypeDeclHandler(expat, onDoctype);
    XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStream::~XmlStream() = default;

bool XmlStream::feed(std::string_view bytes, bool last)
{
    if (m_parser->failed)
        return false;
    // expat copies what it is given into a buffer of its own before parsing
    // it: a piece is fed in slices small enough that the copy costs nothing
    // beside the piece (fed whole, a 216 MB sheet took 192 MB more).
    constexpr size_t kSlice = 1024 * 1024;
    do {
        const size_t length = std::min(kSlice, bytes.size());
        // A last piece of 2.5 MB is fed as 1 MB, 1 MB and 0.5 MB, and only the third is marked
        // final. An empty last piece still runs once with length 0, which tells expat the document
        // ended.
        const bool end = last && length == bytes.size();
        if (XML_Parse(m_parser->expat.get(), bytes.data(), int(length), end ? XML_TRUE : XML_FALSE)
                != XML_STATUS_OK
            || m_parser->context.refused) {
            // The failure is sticky: every later feed() returns false.
            m_parser->failed = true;
            return false;
        }
        bytes.remove_prefix(length);
    } while (!bytes.empty());
    return true;
}

qint64 XmlStream::eventEnd() const
{
    XML_Parser expat = m_parser->expat.get();
    const XML_Index at = expat ? XML_GetCurrentByteIndex(expat) : -1;
    // The byte offset just past the current event, counted over all bytes fed so far; -1 when
    // there is no parser or expat reports no position.
    return at < 0 ? -1 : qint64(at) + XML_GetCurrentByteCount(expat);
}

bool parseXml(const QByteArray &xml, XmlHandler &handler)
{
    XmlStream stream(handler);
    return stream.feed(std::string_view(xml.constData(), size_t(xml.size())), true);
}

std::string_view localName(const char *name)
{
    // A name without a namespace has no separator and is returned whole.
    const char *separator = std::strchr(name, kSeparator);
    return separator ? std::string_view(separator + 1) : std::string_view(name);
}

bool hasNamespace(const char *name)
{
    return std::strchr(name, kSeparator) != nullptr;
}

const char *attributeValue(const char **attributes, std::string_view local, bool anyNamespace)
{
    // Expat's attributes are a null-terminated array of name and value pairs. With anyNamespace
    // the local name may sit in any namespace or none; otherwise the whole name must match, which
    // only a name without a namespace can do. The first match wins.
    for (const char **at = attributes; *at; at += 2) {
        if (anyNamespace ? localName(*at) == local : std::string_view(*at) == local)
            return at[1];
    }
    return nullptr;
}

} // namespace songtao::xlsx
