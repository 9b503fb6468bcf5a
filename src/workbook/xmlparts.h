#pragma once

#include <QByteArray>

#include <string_view>

namespace songtao::xlsx {

// What a part's elements and text are given to, in document order. Names
// arrive as expat gives them with namespaces on: "uri\x01local" for a name
// in a namespace, "local" otherwise. Returning false from start or end stops
// the parse, which then fails.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual bool start(const char *name, const char **attributes) = 0;
    virtual bool end(const char *name) = 0;
    virtual void text(std::string_view) { }
};

// Reads a whole XML part with expat, a streaming parser many times faster
// than QXmlStreamReader on the large sheets of a workbook. False for
// malformed XML, a handler's refusal, or a document type declaration: no
// workbook holds one, and refusing it refuses any entity of a file's own
// making (expat's own guard against entity expansion stays on as well).
bool parseXml(const QByteArray &xml, XmlHandler &handler);

// The local part of a name ("c" for "uri\x01c").
std::string_view localName(const char *name);
// True for a name in a namespace ("r:id"), false for a plain one ("Id").
bool hasNamespace(const char *name);

// The value of the attribute whose local name is `local`: among names
// without a namespace only, or (`anyNamespace`) whatever namespace it has.
// Null when there is none.
const char *attributeValue(const char **attributes, std::string_view local,
                           bool anyNamespace = false);

} // namespace songtao::xlsx
