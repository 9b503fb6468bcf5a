/*
 * Runs a CatalogueServer on a free local port against the fixture database and talks to it over
 * real sockets. Whole requests go through the get and exchange helpers. Held, idle and slow
 * connections use raw QTcpSocket objects, and runEventsFor keeps the event loop turning while they
 * wait. The tests cover routes and headers, answers following library changes, method and address
 * refusals, malformed text and requests, and connection limits and deadlines. After most hostile
 * cases, expectStillAnswering checks that a plain search is still answered within a second.
 * AnswerCache is tested on its own.
 */
#include "httpclient.h"
#include "session/schoolname.h"
#include "store/bookstatustable.h"
#include "support/libraryfixture.h"
#include "web/answercache.h"
#include "web/catalogueserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::exchange;
using test::get;
using test::HttpReply;

namespace {

// Processes events in slices of up to 10 ms until ms have passed, so the sockets on this thread
// keep making progress while the test waits.
void runEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class CatalogueServerTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // A1 carries the author that the /book/A1 page must show; B2 is the only other book that
        // searches can match.
        addBook(u"A1"_s, u"红楼梦"_s, {}, u"曹雪芹"_s, u"文学一"_s);
        addBook(u"B2"_s, u"西游记"_s);
    }

    void start(CatalogueServer::Limits limits = {})
    {
        // Port 0 lets the system pick a free port; port() reads back the one actually bound.
        server = std::make_unique<CatalogueServer>(database, limits);
        ASSERT_TRUE(server->start(QHostAddress::LocalHost, 0)) << server->errorText().toStdString();
        port = server->port();
    }

    // The server still answers a plain search at once.
    void expectStillAnswering()
    {
        QElapsedTimer timer;
        timer.start();
        // The query is the percent-encoded UTF-8 of 红, which only A1's title holds, so total must
        // be 1.
        const HttpReply reply = get(port, "/api/search?q=%E7%BA%A2");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(QJsonDocument::fromJson(reply.body).object().value(u"total"_s).toInt(), 1);
        EXPECT_LT(timer.elapsed(), 1000);
    }

    std::unique_ptr<CatalogueServer> server;
    quint16 port = 0;
};

TEST_F(CatalogueServerTest, RoutesAnswerWithTypesAndSecurityHeaders)
{
    start();
    const struct
    {
        QByteArray target;
        int status;
        QByteArray type;
        QByteArray holds;
    } cases[] = {
        {"/", 200, "text/html", "<input id=\"q\""},
        {"/?q=%E7%BA%A2%E6%A5%BC", 200, "text/html", "/book/A1"},
        {"/?q=%E7%BA%A2&fj=1&py=1", 200, "text/html", "checked"},
        {"/api/search?q=%E8%A5%BF", 200, "application/json", "\"number\":\"B2\""},
        {"/api/search", 200, "application/json", "\"total\":0"},
        {"/api/book/A1", 200, "application/json", "\"state\":\"在架\""},
        {"/api/book/ZZ", 404, "application/json", "error"},
        {"/book/A1", 200, "text/html", "曹雪芹"},
        {"/book/ZZ", 404, "text/html", "找不到"},
        {"/static/catalogue.js", 200, "text/javascript", "addEventListener"},
        {"/static/catalogue.css", 200, "text/css", "#results"},
        {"/nothing", 404, "text/html", "找不到"},
    };
    // The security headers are expected on every answer, including the 404 pages and the JSON
    // errors.
    for (const auto &c : cases) {
        const HttpReply reply = get(port, c.target);
        EXPECT_EQ(reply.status, c.status) << c.target.constData();
        EXPECT_TRUE(reply.headers.value("content-type").startsWith(c.type)) << c.target.constData();
        EXPECT_TRUE(reply.body.contains(c.holds)) << c.target.constData();
        EXPECT_TRUE(reply.headers.value("content-security-policy").contains("default-src 'none'"))
            << c.target.constData();
        EXPECT_EQ(reply.headers.value("x-content-type-options"), "nosniff") << c.target.constData();
    }
}

TEST_F(CatalogueServerTest, RepeatedQuestionsFollowTheLibraryAndTheirOwnOptions)
{
    ASSERT_TRUE(database.beginTransaction());
    for (int i = 1; i <= 25; ++i)
        addBook(u"N%1"_s.arg(i), u"丛书%1"_s.arg(i));
    ASSERT_TRUE(database.commitTransaction());
    CatalogueServer::Limits limits;
    // With freshness 0, cached answers are not reused once the library has changed.
    limits.freshnessMs = 0; // each change seen at the very next request
    start(limits);
    const auto answer = [&](const QByteArray &target) {
        return QJsonDocument::fromJson(get(port, target).body).object();
    };
    const auto stateOfA1 = [&] {
        return answer("/api/search?q=%E7%BA%A2").value(u"books"_s)[0][u"state"_s].toString();
    };
    EXPECT_EQ(stateOfA1(), u"在架"_s);
    // Two identical requests must give the same state.
    EXPECT_EQ(stateOfA1(), u"在架"_s);
    // A change made at another desk and one made on the server's own connection.
    Database other;
    // The change comes through a second connection to the same store, not through the server's own
    // connection.
    ASSERT_TRUE(openAnotherDesk(other));
    ASSERT_TRUE(BookStatusTable(other).markLost({u"A1"_s}, u"2016-03-20"_s));
    EXPECT_EQ(stateOfA1(), u"丢失"_s);
    EXPECT_EQ(answer("/api/book/A1").value(u"state"_s).toString(), u"丢失"_s);
    EXPECT_TRUE(get(port, "/").body.contains("<h1><a href=\"/\">图书馆书目</a></h1>"));
    // The school name saved on the server's connection must appear in the page heading at the next
    // request.
    ASSERT_TRUE(saveSchoolName(database, u"松涛中学"_s));
    EXPECT_TRUE(
        get(port, "/").body.contains(u"<h1><a href=\"/\">松涛中学 图书馆书目</a></h1>"_s.toUtf8()));

    // What differs in the question differs in the answer, whichever came first.
    const struct
    {
        QByteArray query;
        int total;
        int page;
    } cases[] = {
        {"q=%E4%B8%9B%E4%B9%A6", 25, 1},
        {"q=%E4%B8%9B%E4%B9%A6&page=2", 25, 2},
        {"q=%E4%B8%9B%E4%B9%A6&page=1", 25, 1},
        {"q=hlm", 0, 1},
        {"q=hlm&py=1", 1, 1},
        {"q=%E7%B4%85", 0, 1},
        {"q=%E7%B4%85&fj=1", 1, 1},
        {"q=%E7%B4%85&fj=1&py=1", 1, 1},
    };
    // Each query runs twice, so in the second round an answer for one option set must not be
    // reused for another. A query that finds nothing on its own finds a book once py=1 or fj=1 is
    // added.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            const QJsonObject found = answer("/api/search?" + c.query);
            EXPECT_EQ(found.value(u"total"_s).toInt(), c.total) << c.query.constData();
            EXPECT_EQ(found.value(u"page"_s).toInt(), c.page) << c.query.constData();
        }
    }
}

TEST(AnswerCacheTest, KeepsAnswersWithinItsSizeAndOnlyForTheirRevision)
{
    // The cache holds 1000 bytes. Ten 300-byte answers cannot all fit; at most three can, so the
    // latest key 9 stays and key 0 is gone.
    AnswerCache cache(1000);
    auto revision = std::make_shared<int>(1);
    const WebAnswer big{QHttpServerResponder::StatusCode::Ok, "text/plain", QByteArray(300, 'x')};
    for (int i = 0; i < 10; ++i)
        cache.keep(revision, QByteArray::number(i), big);
    // The most recent ones stay, the oldest went.
    EXPECT_TRUE(cache.find(revision, "9"));
    EXPECT_FALSE(cache.find(revision, "0"));
    // A 2000-byte answer is larger than the whole budget, so it is not kept at all.
    cache.keep(revision, "huge",
               {QHttpServerResponder::StatusCode::Ok, "text/plain", QByteArray(2000, 'x')});
    EXPECT_FALSE(cache.find(revision, "huge"));
    // A newer revision knows none of them, nor does the old one afterwards.
    auto newer = std::make_shared<int>(2);
    // Once a lookup has used a different revision object, entries kept under the old one are not
    // found either.
    EXPECT_FALSE(cache.find(newer, "9"));
    EXPECT_FALSE(cache.find(revision, "9"));
    // Under a null revision, an answer is neither kept nor found.
    cache.keep(nullptr, "9", big);
    EXPECT_FALSE(cache.find(nullptr, "9"));
}

TEST_F(CatalogueServerTest, OnlyGetAndHeadAreAnswered)
{
    start();
    const HttpReply head = exchange(port, "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(head.status, 200);
    // HEAD reports the page's length but sends no body.
    EXPECT_GT(head.headers.value("content-length").toInt(), 100);
    EXPECT_TRUE(head.body.isEmpty());
    for (const QByteArray method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        const HttpReply reply = exchange(
            port, method + " /api/search?q=x HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nab");
        EXPECT_EQ(reply.status, 405) << method.constData();
        EXPECT_EQ(reply.headers.value("allow"), "GET, HEAD") << method.constData();
    }
    expectStillAnswering();
}

TEST_F(CatalogueServerTest, HostileAddressesReachNoFileAndBreakNothing)
{
    start();
    const struct
    {
        QByteArray target;
        int status;
    } cases[] = {
        {"/static/../static/catalogue.js", 404},
        {"/static/%2e%2e/%2e%2e/CMakeLists.txt", 404},
        {"/../../../../etc/passwd", 404},
        {"/static/catalogue.js%00.png", 404},
        {"/%00", 404},
        {"/book/A1%00", 404},
        {"/web/catalogue.js", 404},
        {"/:/web/catalogue.js", 404},
    };
    for (const auto &c : cases) {
        const HttpReply reply = get(port, c.target);
        // Refused, or an answer that is no file: never the file system's.
        EXPECT_TRUE(reply.status == c.status || reply.status == 400 || reply.status == 0)
            << c.target.constData() << " " << reply.status;
        EXPECT_FALSE(reply.body.contains("root:")) << c.target.constData();
        EXPECT_FALSE(reply.body.contains("cmake_minimum_required")) << c.target.constData();
    }
    expectStillAnswering();
}

TEST_F(CatalogueServerTest, BrokenTextInTheSearchIsNoError)
{
    start();
    for (const QByteArray q : {"%00", "%E7%BA%00%A2", "%C0%AF", "%FF%FE", "%BA%EC%C2%A5", "%",
                               "%ZZ", "%E7%BA", "a%00b"}) {
        const HttpReply reply = get(port, "/api/search?q=" + q);
        // Each broken escape must still give a 200 JSON answer with a total, and the HTML page
        // must answer too.
        EXPECT_EQ(reply.status, 200) << q.constData();
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        EXPECT_TRUE(answer.contains(u"total"_s)) << q.constData();
        EXPECT_EQ(get(port, "/?q=" + q).status, 200) << q.constData();
    }
    // A NUL inside a word is dropped, not a cut: "红%00楼" finds 红楼梦.
    const HttpReply joined = get(port, "/api/search?q=%E7%BA%A2%00%E6%A5%BC");
    EXPECT_EQ(QJsonDocument::fromJson(joined.body).object().value(u"total"_s).toInt(), 1);
    expectStillAnswering();
}

TEST_F(CatalogueServerTest, HostileRequestsAreRefusedAndTheServerGoesOn)
{
    start();
    const auto getOf = [](const QByteArray &target) -> QByteArray {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
    };
    QByteArray manyHeaders = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 200; ++i)
        manyHeaders += "X-Filler-" + QByteArray::number(i) + ": 1\r\n";
    const QByteArray tlsHello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    const struct
    {
        const char *what;
        QByteArray request;
        // exchange gives up after 1500 ms and then reports status 0.
        int status; // 0: no answer, cut off at its deadline
    } cases[] = {
        {"a 100 KB address", getOf("/?q=" + QByteArray(100 * 1024, 'a')), 414},
        {"a 9 KB address", getOf("/?q=" + QByteArray(9 * 1024, 'a')), 414},
        // Long, but within the limit: cut to a title's length and searched.
        {"a 7 KB address", getOf("/?q=" + QByteArray(7 * 1024, 'a')), 200},
        {"200 header lines", manyHeaders + "\r\n", 431},
        {"a 64 KB cookie",
         "GET / HTTP/1.1\r\nHost: x\r\nCookie: " + QByteArray(64 * 1024, 'c') + "\r\n\r\n", 431},
        // What the HTTP server's parser cannot read is answered all the same.
        {"no HTTP at all", "NOT HTTP AT ALL\r\n\r\n", 400},
        {"a space inside the method", "G ET / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a TLS handshake ending a line", tlsHello + "\r\n\r\n", 400},
        // No line end ever comes, but no request line starts so: refused at
        // its first byte, not held to the deadline.
        {"a TLS handshake", tlsHello, 400},
        {"its first byte alone", QByteArray("\x16", 1), 400},
        {"a NUL first", QByteArray("\0GET / HTTP/1.1\r\nHost: x\r\n\r\n", 29), 400},
        {"empty lines before the request", "\r\n\r\n" + getOf("/"), 200},
        // A line that never ends and may yet become a request waits.
        {"a method and no line end", "GET /", 0},
    };
    for (const auto &c : cases) {
        const HttpReply reply = exchange(port, c.request, 1500);
        EXPECT_EQ(reply.status, c.status) << c.what;
        // Every refusal also closes the connection.
        if (c.status >= 400) {
            EXPECT_EQ(reply.headers.value("connection"), "close") << c.what;
        }
        // The server is checked after each case, so any single hostile request that stalled it
        // would show here.
        expectStillAnswering();
    }
}

TEST_F(CatalogueServerTest, AClientThatSaysCloseIsLetGoAfterItsAnswer)
{
    start();
    for (const QByteArray header : {"Connection: close", "connection: Keep-Alive, Close"}) {
        QTcpSocket client;
        client.connectToHost(u"127.0.0.1"_s, port);
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write("GET /api/search?q=%E7%BA%A2 HTTP/1.1\r\nHost: x\r\n" + header + "\r\n\r\n");
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        // The loop runs until the server drops the socket or 3 s pass. Staying under 1 s shows
        // that the server closed the connection rather than the timer ending the loop.
        while (client.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 3000) {
            runEventsFor(20);
            answer += client.readAll();
        }
        answer += client.readAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << header.constData();
        EXPECT_TRUE(answer.contains("\"total\":1")) << header.constData();
        EXPECT_LT(timer.elapsed(), 1000) << header.constData();
    }
    // Without it the connection stays for the next request.
    const HttpReply kept = get(port, "/api/search?q=%E7%BA%A2");
    // A kept connection's answer carries no Connection header at all.
    EXPECT_FALSE(kept.headers.contains("connection"));
    expectStillAnswering();
}

TEST_F(CatalogueServerTest, IdleAndSlowClientsStallNobody)
{
    CatalogueServer::Limits limits;
    limits.requestMs = 1500;
    start(limits);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // 500 sockets connect and send nothing.
    for (int i = 0; i < 500; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(u"127.0.0.1"_s, port);
    }
    runEventsFor(300);
    int connected = 0;
    for (const auto &socket : idle)
        connected += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    EXPECT_EQ(connected, 500);
    // The server counts every one of them as open, yet still answers a search.
    EXPECT_EQ(server->openConnections(), 500);
    expectStillAnswering();

    // One byte at a time: the request is never whole before its time is up.
    const QByteArray request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    QTcpSocket slow;
    QElapsedTimer timer;
    timer.start();
    slow.connectToHost(u"127.0.0.1"_s, port);
    ASSERT_TRUE(slow.waitForConnected(1000));
    int sent = 0;
    while (slow.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
        // sent++ % request.size() cycles through the request bytes, one byte every 100 ms, so the
        // whole request is never in before requestMs runs out.
        slow.write(request.mid(sent++ % request.size(), 1));
        runEventsFor(100);
        // After five bytes, another client must still be served while this one trickles in.
        if (sent == 5)
            expectStillAnswering();
    }
    EXPECT_EQ(slow.state(), QAbstractSocket::UnconnectedState);
    // The drop must come near requestMs (1500 ms): not before 1400 ms and well before the loop's
    // own 5 s limit.
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_LT(timer.elapsed(), 3000);
    // The idle ones were let go as well.
    const auto stillConnected = [&] {
        int count = 0;
        for (const auto &socket : idle)
            count += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return count;
    };
    // The idle sockets get up to another 2 s to be dropped.
    for (int i = 0; i < 20 && stillConnected() > 0; ++i)
        runEventsFor(100);
    EXPECT_EQ(stillConnected(), 0);
    expectStillAnswering();
}

TEST_F(CatalogueServerTest, ConnectionsOverTheLimitGetServiceUnavailable)
{
    CatalogueServer::Limits limits;
    limits.maxConnections = 10;
    start(limits);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 10; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(u"127.0.0.1"_s, port);
    }
    runEventsFor(300);
    // All ten slots are held, so the eleventh connection, the one get opens, is turned away with
    // 503.
    EXPECT_EQ(get(port, "/").status, 503);
    // Destroying the sockets frees the slots, and service resumes.
    held.clear();
    runEventsFor(300);
    expectStillAnswering();
}

} // namespace
