#pragma once

#include <QByteArray>

#include <memory>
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

// The same parse, fed piece by piece, for readers that split a part or
// parse only its beginning. Handlers may ask where the event they are
// given ends.
class XmlStream
{
public:
    explicit XmlStream(XmlHandler &handler);
    ~XmlStream();
    XmlStream(const XmlStream &) = delete;
    XmlStream &operator=(const XmlStream &) = delete;

    // False once the XML is malformed or the handler refused; `last` says
    // the document ends with this piece.
    bool feed(std::string_view bytes, bool last);
    // The byte offset, counted over all that was fed, just past the
    // element tag or text being reported; -1 outside a report.
    qint64 eventEnd() const;

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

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
