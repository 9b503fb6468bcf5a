#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace songtao::test {

// A throwaway PostgreSQL cluster: made and started at first use (initdb
// refuses root, so under root it runs as "nobody"), on a socket in a private
// folder, with fsync off; stopped and removed when the process ends. Under
// ctest every test process shares one cluster the run starts first (named by
// SONGTAO_TEST_CLUSTER, see testcluster_main.cpp), since a cluster of its own
// would cost each test about 3 s. Every library a test asks for is a
// database of its own.
class TestServer
{
public:
    // The one cluster of the process; started at the first call.
    static TestServer &instance();
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool running() const { return m_running; }
    // Why it did not start.
    QString failure() const { return m_failure; }

    // The address of `database` as the cluster's administrator (as `user`
    // when given).
    QString address(const QString &database, const QString &user = {}) const;
    // A new empty database; its name.
    QString createDatabase();
    // A new database set up as a library; its administrator's address.
    QString createLibrary();
    // Runs one SQL text as the administrator on `database`; false on error.
    bool run(const QString &database, const QString &sql) const;
    QString socketFolder() const { return m_root; }
    int port() const { return m_port; }

    // A cluster that outlives this process, for the test run to share: the
    // file `description` names its folder, port and template library.
    static bool startShared(const QString &description, QString *failure);
    static bool stopShared(const QString &description);

private:
    TestServer();
    bool start();
    bool attach(const QString &description);
    void stop();

    std::optional<QTemporaryDir> m_ownFolder;
    QString m_root;
    bool m_owned = false; // started by this process, stopped with it
    QString m_binaries;
    int m_port = 0;
    bool m_running = false;
    QString m_failure;
    int m_databases = 0;
    QString m_template; // a set-up library new ones are copied from
};

// Whether this run tests the server library (SONGTAO_TEST_ENGINE=server)
// rather than the file.
bool testingServer();

} // namespace songtao::test
