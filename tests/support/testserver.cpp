/*
 * Provides a PostgreSQL cluster for server-engine tests. It either attaches to one that a ctest
 * run shares, described by a three-line file (root folder, port, template library), or starts a
 * private one in its own temporary folder. Starting runs initdb and pg_ctl, writes pg_hba.conf,
 * creates a role and builds one template library with the server set-up; each test library is then
 * cloned from that template. startShared hands such a cluster to the run by writing the file and
 * giving up ownership, and stopShared stops the cluster and removes its folder.
 */
#include "support/testserver.h"

#include "store/database.h"
#include "store/server/serverschema.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

#include <libpq-fe.h>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao::test {
namespace {

// The server's programs of the newest installed PostgreSQL.
QString serverBinaries()
{
    QDir versions(u"/usr/lib/postgresql"_s);
    // Folders are sorted numerically, so 16 ranks above 9. The highest version that has initdb
    // wins, and the result is empty when none does.
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString bin = versions.filePath(*it + u"/bin"_s);
        if (QFile::exists(bin + u"/initdb"_s))
            return bin;
    }
    return {};
}

// The cluster's programs run as an ordinary user: initdb refuses root.
bool runServerProgram(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // When running as root, the cluster's programs run as nobody instead.
    if (geteuid() == 0)
        process.start(u"runuser"_s,
                      QStringList{u"-u"_s, u"nobody"_s, u"--"_s, program} + arguments);
    else
        process.start(program, arguments);
    // A program still running after 60 s counts as failed, and whatever it printed is returned
    // anyway.
    const bool finished = process.waitForFinished(60000);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool testingServer()
{
    return qgetenv("SONGTAO_TEST_ENGINE") == "server";
}

TestServer &TestServer::instance()
{
    // One per process, built on first use; its destructor stops the cluster only when it owns it.
    static TestServer server;
    return server;
}

TestServer::TestServer()
{
    const QString shared = qEnvironmentVariable("SONGTAO_TEST_CLUSTER");
    // A description left by a run that was cut short names no cluster.
    if (!shared.isEmpty() && QFile::exists(shared) && attach(shared)) {
        m_running = true;
        return;
    }
    // Clears any message a failed attach left, so failure() reports on the private start.
    m_failure.clear();
    m_ownFolder.emplace();
    m_root = m_ownFolder->path();
    m_owned = true;
    m_running = start();
}

bool TestServer::attach(const QString &description)
{
    QFile file(description);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failure = u"无法读取测试服务器的说明："_s + description;
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() < 3) {
        m_failure = u"测试服务器的说明不完整："_s + description;
        return false;
    }
    m_root = lines.at(0);
    m_port = lines.at(1).toInt();
    m_template = lines.at(2);
    // The cluster counts as attached only if it answers a query.
    return run(u"postgres"_s, u"select 1"_s);
}

bool TestServer::startShared(const QString &description, QString *failure)
{
    // Any cluster left under this description is stopped and removed first.
    stopShared(description);
    TestServer server;
    if (!server.m_running) {
        *failure = server.failure();
        return false;
    }
    QFile file(description);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *failure = u"无法写入测试服务器的说明："_s + description;
        return false;
    }
    // The same three lines, in the same order, that attach() and stopShared() read back.
    file.write(QStringList{server.m_root, QString::number(server.m_port), server.m_template}
                   .join(u'\n')
                   .toUtf8());
    file.close();
    // The cluster and its folder now belong to the run, not to this process.
    server.m_ownFolder->setAutoRemove(false);
    // With ownership given up, the destructor's stop() leaves the cluster running.
    server.m_owned = false;
    return true;
}

bool TestServer::stopShared(const QString &description)
{
    QFile file(description);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    file.remove();
    // An empty root names no cluster, so there is nothing to stop or remove.
    if (lines.isEmpty() || lines.at(0).isEmpty())
        return false;
    const QString root = lines.at(0);
    QString output;
    // Stopped in immediate mode with its result ignored: the description is removed before this
    // and the folder after it, whether or not the stop worked.
    runServerProgram(serverBinaries() + u"/pg_ctl"_s,
                     {u"-D"_s, root + u"/data"_s, u"-m"_s, u"immediate"_s, u"stop"_s}, &output);
    return QDir(root).removeRecursively();
}

TestServer::~TestServer()
{
    stop();
}

bool TestServer::start()
{
    m_binaries = serverBinaries();
    if (m_binaries.isEmpty() || !m_ownFolder->isValid()) {
        m_failure = u"没有安装 PostgreSQL 服务器"_s;
        return false;
    }
    const QString root = m_root;
    if (geteuid() == 0) {
        // The cluster's user writes its data and socket here.
        QProcess::execute(u"chown"_s, {u"nobody"_s, root});
        QFile::setPermissions(root,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                  | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                  | QFile::ExeOther);
    }
    // Distinct per process, so clusters of tests run side by side never
    // share a lock file name even in a shared folder.
    m_port = 20000 + int(getpid() % 30000);
    // The data goes under the root folder. The port set above lies in 20000 to 49999; for example,
    // process 123456 gets 23456.
    const QString data = root + u"/data"_s;
    QString output;
    // -N skips initdb's syncing; trust authentication and the admin superuser let tests connect
    // without a password.
    if (!runServerProgram(m_binaries + u"/initdb"_s,
                          {u"-D"_s, data, u"-U"_s, u"admin"_s, u"--auth=trust"_s,
                           u"--encoding=UTF8"_s, u"--locale=C.UTF-8"_s, u"-N"_s},
                          &output)) {
        m_failure = u"initdb: "_s + output;
        return false;
    }
    // Logins with a password of their own are checked for it; everyone
    // else is trusted, as on a test machine.
    QFile hba(data + u"/pg_hba.conf"_s);
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failure = u"pg_hba.conf"_s;
        return false;
    }
    // The first matching line applies, so members of password_checked must give a SCRAM password
    // and everyone else gets in without one.
    hba.write("local all +password_checked scram-sha-256\nlocal all all trust\n");
    hba.close();
    // No TCP listening, only the socket in the root folder on the chosen port. Durability is
    // turned off because the data is thrown away.
    const QString options =
        u"-c port=%1 -c listen_addresses='' -c unix_socket_directories=%2 "
        "-c fsync=off -c full_page_writes=off -c synchronous_commit=off"_s.arg(m_port)
            .arg(root);
    if (!runServerProgram(
            m_binaries + u"/pg_ctl"_s,
            {u"-D"_s, data, u"-l"_s, root + u"/log"_s, u"-w"_s, u"-o"_s, options, u"start"_s},
            &output)) {
        m_failure = u"pg_ctl start: "_s + output;
        return false;
    }
    // Marked running before the remaining steps, so that if one of them fails, stop() still shuts
    // the cluster down.
    m_running = true;
    if (!run(u"postgres"_s, u"create role password_checked nologin"_s)) {
        m_failure = u"无法建立测试角色"_s;
        return false;
    }
    // One library set up once; each test's library is a copy of it.
    m_template = createDatabase();
    Database database;
    QString error;
    if (!database.openServer(address(m_template), &error)) {
        m_failure = error;
        return false;
    }
    // The template gets the full server set-up once; clones inherit it rather than repeating it.
    const ServerSetup setup = setUpServerLibrary(database);
    database.close();
    if (!setup.ok) {
        m_failure = setup.message;
        return false;
    }
    return true;
}

void TestServer::stop()
{
    // An attached or handed-over cluster is left to its owner.
    if (!m_running || !m_owned)
        return;
    QString output;
    runServerProgram(m_binaries + u"/pg_ctl"_s,
                     {u"-D"_s, m_root + u"/data"_s, u"-m"_s, u"immediate"_s, u"stop"_s}, &output);
    m_running = false;
}

QString TestServer::address(const QString &database, const QString &user) const
{
    return u"postgresql://%1@/%2?host=%3&port=%4"_s.arg(
        user.isEmpty() ? u"admin"_s : user, database,
        QString::fromUtf8(QUrl::toPercentEncoding(m_root)), QString::number(m_port));
}

bool TestServer::run(const QString &database, const QString &sql) const
{
    const QByteArray url = address(database).toUtf8();
    PGconn *connection = PQconnectdb(url.constData());
    // PQconnectdb returns a connection object even when connecting fails, so PQfinish runs in both
    // cases.
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
    }
    PQfinish(connection);
    return ok;
}

// Names carry the process, as processes of one run share the cluster.
QString TestServer::createDatabase()
{
    // The counter is shared with createLibrary, so names stay distinct across both within one
    // process.
    const QString name = u"test_%1_%2"_s.arg(getpid()).arg(++m_databases);
    return run(u"postgres"_s, u"create database "_s + name) ? name : QString();
}

QString TestServer::createLibrary()
{
    const QString name = u"library_%1_%2"_s.arg(getpid()).arg(++m_databases);
    // Cloned from the template; the result is an address, or empty when the clone fails.
    if (!run(u"postgres"_s, u"create database "_s + name + u" template "_s + m_template))
        return {};
    return address(name);
}

} // namespace songtao::test
