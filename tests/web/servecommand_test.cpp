// The serve command as the built program: the address it prints, a lending
// by another command showing within 3 seconds, and a clean end on SIGTERM.
#include "httpclient.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Runs the built program as separate processes against the library the fixture set up, so serve
// must notice changes made by other commands through that library alone.
class ServeCommandTest : public test::LibraryFixture
{
protected:
    // Arguments that point a program run at the fixture's library: the server address when the
    // database is a server, else the data folder.
    QStringList library() const
    {
        return database.isServer() ? QStringList{u"--database"_s, session.serverAddress()}
                                   : QStringList{u"--data"_s, folder.path()};
    }

    // Starts serve on a free port; the port it printed, or 0.
    quint16 startServe(QProcess &process)
    {
        // Port 0 lets the program choose a free port; the real port is read back from the address
        // it prints.
        process.start(QStringLiteral(LIBRARY_PROGRAM),
                      library() + QStringList{u"serve"_s, u"--port"_s, u"0"_s});
        QString printed;
        QElapsedTimer timer;
        timer.start();
        static const QRegularExpression address(uR"(http://127\.0\.0\.1:(\d+)/)"_s);
        // Output may arrive in pieces, so it is gathered and matched as a whole each time, for at
        // most 20 seconds or until the program exits.
        while (timer.elapsed() < 20000) {
            process.waitForReadyRead(200);
            printed += QString::fromUtf8(process.readAllStandardOutput());
            const QRegularExpressionMatch match = address.match(printed);
            if (match.hasMatch())
                return quint16(match.captured(1).toUInt());
            if (process.state() == QProcess::NotRunning)
                break;
        }
        // No address appeared, so the failure carries stderr as well to show why.
        ADD_FAILURE() << "no address printed: " << printed.toStdString()
                      << process.readAllStandardError().toStdString();
        return 0;
    }

    static QString stateOf(quint16 port, const QByteArray &number)
    {
        const test::HttpReply reply = test::get(port, "/api/book/" + number);
        // A missing field or an unparsable body gives an empty string, which no expected state
        // matches.
        return QJsonDocument::fromJson(reply.body).object().value(u"state"_s).toString();
    }
};

TEST_F(ServeCommandTest, LendingByAnotherCommandShowsWithinThreeSecondsAndSigtermEnds)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    addReader(u"初一(1)班"_s, u"张小明"_s, u"C7"_s);
    QProcess serve;
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    // Before any lending the book must show as on the shelf.
    EXPECT_EQ(stateOf(port, "A1"), u"在架"_s);

    const test::ProgramOutcome lent = test::runProgram(
        QStringLiteral(LIBRARY_PROGRAM), library() + QStringList{u"lend"_s, u"C7"_s, u"A1"_s});
    ASSERT_EQ(lent.status, 0) << lent.err.toStdString();
    QElapsedTimer timer;
    timer.start();
    QString state;
    // The lend is made by another process, so the served state is polled every 100 ms until it
    // changes or 3 seconds pass.
    while (timer.elapsed() < 3000 && (state = stateOf(port, "A1")) != u"借出"_s)
        QThread::msleep(100);
    EXPECT_EQ(state, u"借出"_s) << "after " << timer.elapsed() << " ms";

    const test::ProgramOutcome returned = test::runProgram(
        QStringLiteral(LIBRARY_PROGRAM), library() + QStringList{u"return"_s, u"C7"_s, u"A1"_s});
    ASSERT_EQ(returned.status, 0) << returned.err.toStdString();
    timer.restart();
    // The return must show up the same way, within 3 seconds.
    while (timer.elapsed() < 3000 && (state = stateOf(port, "A1")) != u"在架"_s)
        QThread::msleep(100);
    EXPECT_EQ(state, u"在架"_s);

    ::kill(pid_t(serve.processId()), SIGTERM);
    // SIGTERM must end serve normally, with code 0 and its stop message on stderr, not by the
    // signal killing it.
    ASSERT_TRUE(serve.waitForFinished(10000));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(serve.readAllStandardError()).contains(u"网上书目已停止"_s));
}

TEST_F(ServeCommandTest, WrongAddressesAndPortsAreUsageErrors)
{
    // Each pair is a bad listen address or a port outside a valid number, and each must end the
    // command with status 2.
    const QStringList wrong[] = {{u"--listen"_s, u"school"_s},
                                 {u"--listen"_s, u""_s},
                                 {u"--port"_s, u"70000"_s},
                                 {u"--port"_s, u"-1"_s},
                                 {u"--port"_s, u"eighty"_s}};
    for (const QStringList &arguments : wrong) {
        const test::ProgramOutcome outcome = test::runProgram(
            QStringLiteral(LIBRARY_PROGRAM), library() + QStringList{u"serve"_s} + arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(u' ').toStdString();
    }
}

TEST_F(ServeCommandTest, APortInUseIsSaidAndEndsTheCommand)
{
    QProcess first;
    const quint16 port = startServe(first);
    ASSERT_NE(port, 0);
    const test::ProgramOutcome second =
        test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                         library() + QStringList{u"serve"_s, u"--port"_s, QString::number(port)});
    // The second serve asks for the port the first one holds, so it must exit with status 3 and
    // name the port in its message.
    EXPECT_EQ(second.status, 3);
    EXPECT_TRUE(second.err.contains(u"无法在 127.0.0.1 端口 %1"_s.arg(port)))
        << second.err.toStdString();
    ::kill(pid_t(first.processId()), SIGTERM);
    // The first server is stopped and awaited so no process outlives the test.
    EXPECT_TRUE(first.waitForFinished(10000));
}

} // namespace
