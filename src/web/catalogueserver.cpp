#include "web/catalogueserver.h"

#include "web/guardedtcpserver.h"
#include "web/webpages.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

// The page's script and style are compiled into the program; a static
// library's resources are kept only when something names them.
static void loadWebResources()
{
    Q_INIT_RESOURCE(web);
}

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

using Status = QHttpServerResponder::StatusCode;

// The only files served: a name maps to a resource, never to a path.
struct StaticFile
{
    const char *address;
    const char *resource;
    const char *contentType;
};
constexpr StaticFile kStaticFiles[] = {
    {"/static/catalogue.css", ":/web/catalogue.css", "text/css; charset=utf-8"},
    {"/static/catalogue.js", ":/web/catalogue.js", "text/javascript; charset=utf-8"},
};

constexpr QByteArrayView kHtml = "text/html; charset=utf-8";
constexpr QByteArrayView kJson = "application/json; charset=utf-8";
// Longer texts are no title anyone types; they are cut, not refused.
constexpr qsizetype kMaxSearchLength = 100;

// A percent-encoded text: bytes that are no UTF-8 become U+FFFD, and
// control characters (a NUL among them) go.
QString decoded(const QByteArray &encoded)
{
    QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

// Form decoding of one query value: "+" is a blank as well.
QString formValue(QByteArrayView encoded)
{
    QByteArray bytes = encoded.toByteArray();
    bytes.replace('+', ' ');
    return decoded(bytes);
}

QHash<QByteArray, QString> formValues(const QByteArray &query)
{
    QHash<QByteArray, QString> values;
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (!values.contains(name))
            values.insert(name, formValue(equals < 0 ? QByteArrayView() : pair.mid(equals + 1)));
    }
    return values;
}

WebQuery readQuery(const QHttpServerRequest &request)
{
    const QHash<QByteArray, QString> values =
        formValues(request.url().query(QUrl::FullyEncoded).toLatin1());
    WebQuery query;
    query.text = values.value("q").left(kMaxSearchLength);
    bool ok = false;
    const int page = values.value("page").toInt(&ok);
    query.page = ok && page > 0 ? page : 1;
    const auto on = [](const QString &value) {
        return value == u"1"_s || value == u"on"_s;
    };
    query.options.acrossScripts = on(values.value("fj"));
    query.options.initials = on(values.value("py"));
    return query;
}

// "Connection: close" among the request's headers, named in any case.
bool saysClose(const QHttpServerRequest &request)
{
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("connection", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &option : value.split(',')) {
            if (option.trimmed().compare("close", Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QByteArray errorJson(const QString &text)
{
    return u"{\"error\":\""_s.toUtf8() + text.toUtf8() + "\"}";
}

// The answer to a GET (or HEAD) of `path` (as sent), made anew.
WebAnswer freshAnswer(const QByteArray &path, const WebQuery &query, WebCatalogue &catalogue)
{
    if (path == "/") {
        const WebSearchPage results = catalogue.search(query.text, query.page, query.options);
        return {Status::Ok, kHtml.toByteArray(),
                searchPageHtml(catalogue.schoolName(), query, results)};
    }
    if (path == "/api/search") {
        return {Status::Ok, kJson.toByteArray(),
                searchJson(catalogue.search(query.text, query.page, query.options))};
    }
    // Control characters stay: no book number holds one, so "A1%00" names
    // no book rather than A1.
    const auto bookNumber = [&](QByteArrayView prefix) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(prefix.size())));
    };
    if (path.startsWith("/api/book/")) {
        if (const std::optional<WebBook> book = catalogue.book(bookNumber("/api/book/")))
            return {Status::Ok, kJson.toByteArray(), bookJson(*book)};
        return {Status::NotFound, kJson.toByteArray(), errorJson(u"找不到这本书"_s)};
    }
    if (path.startsWith("/book/")) {
        if (const std::optional<WebBook> book = catalogue.book(bookNumber("/book/")))
            return {Status::Ok, kHtml.toByteArray(), bookPageHtml(catalogue.schoolName(), book)};
    }
    return {Status::NotFound, kHtml.toByteArray(), notFoundPageHtml(catalogue.schoolName())};
}

} // namespace

CatalogueServer::CatalogueServer(Database &database, const Clock *clock, QObject *parent)
    : CatalogueServer(database, Limits(), clock, parent)
{ }

CatalogueServer::CatalogueServer(Database &database, Limits limits, const Clock *clock,
                                 QObject *parent)
    : QAbstractHttpServer(parent), m_catalogue(database, clock), m_limits(limits)
{
    m_catalogue.setFreshness(limits.freshnessMs);
    loadWebResources();
    for (const StaticFile &file : kStaticFiles) {
        QFile resource(QString::fromLatin1(file.resource));
        if (resource.open(QIODevice::ReadOnly))
            m_files.insert(file.address, {Status::Ok, file.contentType, resource.readAll(), true});
    }
}

CatalogueServer::~CatalogueServer() = default;

bool CatalogueServer::start(const QHostAddress &address, quint16 port)
{
    stop();
    m_tcp = new GuardedTcpServer({m_limits.maxConnections, m_limits.maxRequestBytes,
                                  m_limits.maxHeaders, m_limits.requestMs},
                                 this);
    if (!m_tcp->listen(address, port)) {
        m_error = m_tcp->errorString();
        delete m_tcp;
        m_tcp = nullptr;
        return false;
    }
    bind(m_tcp);
    return true;
}

void CatalogueServer::stop()
{
    delete m_tcp;
    m_tcp = nullptr;
}

bool CatalogueServer::isListening() const
{
    return m_tcp != nullptr && m_tcp->isListening();
}

quint16 CatalogueServer::port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

QHostAddress CatalogueServer::address() const
{
    return m_tcp ? m_tcp->serverAddress() : QHostAddress();
}

int CatalogueServer::openConnections() const
{
    return m_tcp ? m_tcp->openConnections() : 0;
}

QString CatalogueServer::errorText() const
{
    return m_error;
}

bool CatalogueServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (m_tcp)
        m_tcp->answered(socket);
    const QHttpServerRequest::Method method = request.method();
    const bool head = method == QHttpServerRequest::Method::Head;
    QHttpServerResponder responder = makeResponder(request, socket);
    if (method != QHttpServerRequest::Method::Get && !head) {
        const QByteArray body = "405 Method Not Allowed\n";
        responder.writeStatusLine(Status::MethodNotAllowed);
        responder.writeHeader("Allow", "GET, HEAD");
        responder.writeHeader("Content-Type", "text/plain; charset=utf-8");
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeBody(body);
        return true;
    }

    const WebAnswer answer = answerTo(request);
    responder.writeStatusLine(answer.status);
    responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'none'; script-src 'self'; style-src 'self'; "
                          "img-src 'self'; connect-src 'self'; form-action 'self'; "
                          "base-uri 'none'; frame-ancestors 'none'");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    // Answers change with every lending: a browser asks again each time.
    responder.writeHeader("Cache-Control", answer.lasting ? "max-age=300" : "no-store");
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    const bool last = saysClose(request);
    if (last)
        responder.writeHeader("Connection", "close");
    if (head)
        responder.writeBody(QByteArray());
    else
        responder.writeBody(answer.body);
    // A client that said it is done is let go once its answer is out, not
    // held until its deadline.
    if (last)
        QTimer::singleShot(0, socket, [socket] { socket->disconnectFromHost(); });
    return true;
}

WebAnswer CatalogueServer::answerTo(const QHttpServerRequest &request)
{
    // Matched on the address as sent: "/static/../x" or "%2e%2e" name no
    // route, and nothing here ever opens a file by a name from outside.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toLatin1();
    if (const auto file = m_files.constFind(path); file != m_files.cend())
        return *file;
    // The address as sent is the question: the same bytes get the same
    // answer, and nothing needs decoding before a kept answer goes out.
    const QByteArray question = path + '?' + request.url().query(QUrl::FullyEncoded).toLatin1();
    const std::shared_ptr<const void> revision = m_catalogue.revision();
    if (const WebAnswer *kept = m_answers.find(revision, question))
        return *kept;
    // Made from the same index as the revision (the catalogue reads the
    // stamps at most every freshnessMs).
    const bool searching = path == "/" || path == "/api/search";
    WebAnswer answer = freshAnswer(path, searching ? readQuery(request) : WebQuery(), m_catalogue);
    m_answers.keep(revision, question, answer);
    return answer;
}

void CatalogueServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

} // namespace songtao
