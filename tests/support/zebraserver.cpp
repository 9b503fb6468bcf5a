/*
 * Runs a Zebra Z39.50 server over copies of two MARC fixture files, for look-up tests. start makes
 * a folder with a register and the records, writes zebra.cfg pointing at the fixture profiles, the
 * module folder found here and that register, and indexes the records with zebraidx. It then
 * starts zebrasrv on a loopback port and polls with real ISBN look-ups until one is answered.
 * target gives the address those look-ups use, and stop terminates the process; the destructor
 * calls it too.
 */
#include "support/zebraserver.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao::test {
namespace {

QString zebraModules()
{
    // Takes the first subfolder of /usr/lib that holds idzebra-2.0/modules, and falls back to the
    // plain path when none does.
    for (const QString &folder : QDir(u"/usr/lib"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString modules = u"/usr/lib/"_s + folder + u"/idzebra-2.0/modules"_s;
        if (QDir(modules).exists())
            return modules;
    }
    return u"/usr/lib/idzebra-2.0/modules"_s;
}

const QString kRecordsDir = QStringLiteral(TEST_DATA_DIR "/../records");

} // namespace

QString ZebraServer::start(const QString &dir)
{
    QDir(dir).mkpath(u"reg"_s);
    QDir(dir).mkpath(u"records"_s);
    // QFile::copy does not overwrite, so a second start on the same folder fails here.
    for (const QString &name : {u"cnmarc.mrc"_s, u"marc21.mrc"_s})
        if (!QFile::copy(kRecordsDir + u"/data/"_s + name, dir + u"/records/"_s + name))
            return u"cannot copy "_s + name;
    QFile config(dir + u"/zebra.cfg"_s);
    if (!config.open(QIODevice::WriteOnly))
        return u"cannot write zebra.cfg"_s;
    // The fixture's own zebra folder comes before the system tab folder in the profile path.
    // register and lockDir both use the reg folder made above.
    config.write("profilePath: " + kRecordsDir.toUtf8() + "/zebra:/usr/share/idzebra-2.0/tab\n"
                 + "modulePath: " + zebraModules().toUtf8() + "\nattset: bib1.att\n"
                 + "recordType: grs.marcxml.songtao\nregister: " + dir.toUtf8()
                 + "/reg:20M\nlockDir: " + dir.toUtf8() + "/reg\n");
    config.close();
    QProcess index;
    index.setWorkingDirectory(dir);
    index.start(u"zebraidx"_s, {u"-c"_s, u"zebra.cfg"_s, u"update"_s, u"records"_s});
    // A timeout and a failing exit both end start, with zebraidx's error output as the message.
    if (!index.waitForFinished(30000) || index.exitCode() != 0)
        return u"zebraidx: "_s + QString::fromUtf8(index.readAllStandardError());

    // A port of this process's own; another run's server is not ours.
    m_port = 21000 + int(getpid() % 20000);
    m_server.setWorkingDirectory(dir);
    m_server.start(u"zebrasrv"_s,
                   {u"-c"_s, u"zebra.cfg"_s, u"-l"_s, dir + u"/server.log"_s,
                    u"tcp:127.0.0.1:"_s + QString::number(m_port)});
    if (!m_server.waitForStarted(10000))
        return u"zebrasrv did not start"_s;
    // Up to 50 tries, 100 ms apart, plus each look-up's own time. The server counts as ready once
    // the single target given reports that it answered.
    for (int i = 0; i < 50; ++i) {
        if (lookUpIsbn(u"9787532748624"_s, {target()}, 2).serversAnswered == 1)
            return {};
        QThread::msleep(100);
    }
    return u"zebrasrv does not answer"_s;
}

void ZebraServer::stop()
{
    // A server that never started or has already stopped is left alone, so the destructor can
    // always call stop.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // terminate only asks the process to end, so this waits up to 5 s for it to go.
    m_server.waitForFinished(5000);
}

LookupServer ZebraServer::target() const
{
    // The address ends in the database name Default. Records are asked for in usmarc syntax, and
    // their encoding is detected.
    return {u"tcp:127.0.0.1:"_s + QString::number(m_port) + u"/Default"_s, u"usmarc"_s,
            MarcEncoding::Detect};
}

} // namespace songtao::test
