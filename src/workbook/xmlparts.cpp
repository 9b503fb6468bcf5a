#include "workbook/xmlparts.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace songtao::xlsx {
namespace {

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
        if (!refused) {
            refused = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *context = static_cast<Context *>(data);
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
    if (!context->refused)
        context->handler->text(std::string_view(text, size_t(length)));
}

void XMLCALL onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    static_cast<Context *>(data)->refuse();
}

} // namespace

bool parseXml(const QByteArray &xml, XmlHandler &handler)
{
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser)
        return false;
    Context context{parser.get(), &handler};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // expat takes an int length: a part is fed in slices (parts are capped
    // far below this by the archive's limits anyway).
    constexpr qsizetype kSlice = 64 * 1024 * 1024;
    qsizetype at = 0;
    do {
        const qsizetype length = std::min(kSlice, xml.size() - at);
        const bool last = at + length == xml.size();
        if (XML_Parse(parser.get(), xml.constData() + at, int(length), last ? XML_TRUE : XML_FALSE)
            != XML_STATUS_OK)
            return false;
        at += length;
    } while (at < xml.size());
    return !context.refused;
}

std::string_view localName(const char *name)
{
    const char *separator = std::strchr(name, kSeparator);
    return separator ? std::string_view(separator + 1) : std::string_view(name);
}

bool hasNamespace(const char *name)
{
    return std::strchr(name, kSeparator) != nullptr;
}

const char *attributeValue(const char **attributes, std::string_view local, bool anyNamespace)
{
    for (const char **at = attributes; *at; at += 2) {
        if (anyNamespace ? localName(*at) == local : std::string_view(*at) == local)
            return at[1];
    }
    return nullptr;
}

} // namespace songtao::xlsx
