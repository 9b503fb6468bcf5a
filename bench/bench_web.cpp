// The catalogue server under load: /api/search over 100,000 books from 50
// connections (wrk), beside a static file of about the same size from the
// same server in the same run, so that the ratio shows what the search costs;
// then the same search as a new question each time, which no kept answer fits.
#include "benchmark.h"
#include "childprocess.h"
#include "synthetic.h"

#include "common/gbk.h"
#include "session/session.h"
#include "store/bookstable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

struct Load
{
    bool ok = false;
    double medianMs = 0;
    double p99Ms = 0;
    double perSecond = 0;
    QString failure;
};

double toMs(const QString &number, const QString &unit)
{
    const double value = number.toDouble();
    if (unit == u"us"_s)
        return value / 1000;
    if (unit == u"s"_s)
        return value * 1000;
    return value;
}

Load runWrk(const QString &wrk, const QString &url, const QString &script = {})
{
    QStringList arguments{u"-t2"_s, u"-c50"_s, u"-d5s"_s, u"--latency"_s};
    if (!script.isEmpty())
        arguments << u"-s"_s << script;
    QProcess process;
    process.start(wrk, arguments << url);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {false, 0, 0, 0, u"wrk failed"_s};
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression percentile(uR"(^\s*(50|99)%\s+([\d.]+)(us|ms|s)\s*$)"_s,
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression rate(uR"(Requests/sec:\s+([\d.]+))"_s);
    Load load;
    for (auto it = percentile.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(1) == u"50"_s ? load.medianMs : load.p99Ms) =
            toMs(match.captured(2), match.captured(3));
    }
    load.perSecond = rate.match(output).captured(1).toDouble();
    // Any error line (timeouts, non-2xx) makes the figures doubtful.
    load.ok = load.perSecond > 0 && !output.contains(u"Non-2xx"_s);
    if (!load.ok)
        load.failure = output.simplified().left(200);
    return load;
}

// Up to `count` different texts of one to four characters cut from the
// catalogue's titles (so each finds something, as a pupil's search does),
// percent-encoded, in a random order. Every text is asked once in a run, so
// neither a kept answer nor a kept list of matches can serve it.
QStringList titleFragments(Database &database, int count)
{
    QStringList titles;
    if (std::optional<TableRows> rows = BooksTable(database).listed()) {
        while (rows->next())
            titles.append(fromGbk(rows->viewBytes(0)));
    }
    std::mt19937 random(20261214);
    std::uniform_int_distribution<qsizetype> pickTitle(0,
                                                       std::max<qsizetype>(0, titles.size() - 1));
    std::uniform_int_distribution<int> pickLength(1, 4);
    QSet<QString> seen;
    QStringList fragments;
    for (int tries = 0; tries < 20 * count && fragments.size() < count && !titles.isEmpty();
         ++tries) {
        const QString &title = titles[pickTitle(random)];
        const int length = std::min<int>(pickLength(random), int(title.size()));
        if (length <= 0)
            continue;
        std::uniform_int_distribution<qsizetype> pickStart(0, title.size() - length);
        const QString fragment = title.mid(pickStart(random), length);
        if (!seen.contains(fragment)) {
            seen.insert(fragment);
            fragments.append(QString::fromLatin1(QUrl::toPercentEncoding(fragment)));
        }
    }
    std::shuffle(fragments.begin(), fragments.end(), random);
    return fragments;
}

// A wrk script that walks the texts in `listPath` (one a line), each thread
// from its own place.
QByteArray fragmentScript(const QString &listPath)
{
    return "local texts = {}\n"
           "for line in io.lines(\""
        + listPath.toUtf8()
        + "\") do\n"
          "  texts[#texts + 1] = line\n"
          "end\n"
          "local threads = 0\n"
          "function setup(thread)\n"
          "  thread:set(\"first\", threads * 1000003)\n"
          "  threads = threads + 1\n"
          "end\n"
          "first = 0\n"
          "local asked = 0\n"
          "request = function()\n"
          "  asked = asked + 1\n"
          "  local text = texts[(first + asked) % #texts + 1]\n"
          "  return wrk.format(\"GET\", \"/api/search?q=\" .. text)\n"
          "end\n";
}

std::vector<BenchResult> webCases(const BenchContext &context)
{
    const QString name = u"web: /api/search over 100,000 books, 50 connections, median"_s;
    const QString program =
        QFileInfo(QCoreApplication::applicationDirPath() + u"/../songtao-library"_s)
            .absoluteFilePath();
    const QString wrk = findProgram(u"wrk"_s);
    if (!QFileInfo::exists(program))
        return {{name, -1, 5, u"program not built"_s}};
    if (wrk.isEmpty())
        return {{name, -1, 5, u"wrk not installed (scripts/deps.sh)"_s}};
    QStringList fragments;
    {
        Session session(context.folder);
        SyntheticLibrary library;
        // Ten titles hold the word: an answer of about the static file's size.
        if (!session.openLibrary().isEmpty()
            || !library.addBooksWithMarkedTitles(session.database(), 100000, 10, u"松涛"_s)
            || !library.addLoans(session.database(), 2000))
            return {{name, -1, 5, u"set-up failed"_s}};
        fragments = titleFragments(session.database(), 100000);
    }
    QProcess serve;
    serve.start(program, {u"--data"_s, context.folder, u"serve"_s, u"--port"_s, u"0"_s});
    static const QRegularExpression address(uR"(http://127\.0\.0\.1:(\d+)/)"_s);
    QString printed;
    QElapsedTimer waited;
    waited.start();
    while (!address.match(printed).hasMatch() && waited.elapsed() < 30000
           && serve.state() != QProcess::NotRunning) {
        serve.waitForReadyRead(200);
        printed += QString::fromUtf8(serve.readAllStandardOutput());
    }
    const QString port = address.match(printed).captured(1);
    if (port.isEmpty())
        return {{name, -1, 5, u"serve did not start"_s}};
    const QString base = u"http://127.0.0.1:"_s + port;
    // The index is read at the first search, not measured.
    runWrk(wrk, base + u"/api/search?q=%E6%9D%BE%E6%B6%9B"_s);
    const Load search = runWrk(wrk, base + u"/api/search?q=%E6%9D%BE%E6%B6%9B"_s);
    const Load file = runWrk(wrk, base + u"/static/catalogue.css"_s);
    // The same search under a new page number each time (a page past the
    // end is the last one): no answer kept before fits, so every request
    // searches the index and writes its JSON.
    const QString distinctScript = context.folder + u"/distinct.lua"_s;
    QFile script(distinctScript);
    if (!script.open(QIODevice::WriteOnly)
        || script.write("request = function()\n"
                        "  return wrk.format(\"GET\", \"/api/search?q=%E6%9D%BE%E6%B6%9B&page=\""
                        " .. math.random(1, 1000000000))\nend\n")
            < 0)
        return {{name, -1, 5, u"wrk script not written"_s}};
    script.close();
    const Load distinct = runWrk(wrk, base, distinctScript);
    const QString listPath = context.folder + u"/fragments.txt"_s;
    const QString fragmentsPath = context.folder + u"/fragments.lua"_s;
    QFile list(listPath);
    QFile fragmentsScript(fragmentsPath);
    if (!list.open(QIODevice::WriteOnly) || list.write(fragments.join(u'\n').toLatin1() + '\n') < 0
        || !fragmentsScript.open(QIODevice::WriteOnly)
        || fragmentsScript.write(fragmentScript(listPath)) < 0)
        return {{name, -1, 5, u"wrk script not written"_s}};
    list.close();
    fragmentsScript.close();
    const Load texts = runWrk(wrk, base, fragmentsPath);
    ::kill(pid_t(serve.processId()), SIGTERM);
    serve.waitForFinished(10000);
    for (const Load *load : {&search, &file, &distinct, &texts}) {
        if (!load->ok)
            return {{name, -1, 5, load->failure}};
    }
    const QString beside =
        u"static file of about the same size: median %1 ms, p99 %2 ms, %3 req/s; search/file "
        "throughput ratio %4"_s.arg(file.medianMs, 0, 'f', 2)
            .arg(file.p99Ms, 0, 'f', 2)
            .arg(file.perSecond, 0, 'f', 0)
            .arg(file.perSecond > 0 ? search.perSecond / file.perSecond : 0, 0, 'f', 2);
    return {
        {name, search.medianMs, 5, beside},
        {u"web: /api/search, 99th percentile"_s, search.p99Ms, 50, {}},
        // Budget: at least 2,000 searches a second, shown as the time per search.
        {u"web: /api/search, time per request at the measured rate"_s, 1000.0 / search.perSecond,
         0.5, u"%1 searches per second"_s.arg(search.perSecond, 0, 'f', 0)},
        {u"web: /api/search, every question new, median"_s, distinct.medianMs, 5,
         u"p99 %1 ms, %2 searches per second"_s.arg(distinct.p99Ms, 0, 'f', 2)
             .arg(distinct.perSecond, 0, 'f', 0)},
        {u"web: /api/search, texts never asked before, median"_s, texts.medianMs, 5,
         u"p99 %1 ms, %2 searches per second, %3 different texts"_s.arg(texts.p99Ms, 0, 'f', 2)
             .arg(texts.perSecond, 0, 'f', 0)
             .arg(fragments.size())},
    };
}

const Registration registration("web", webCases);

} // namespace
} // namespace songtao::bench
