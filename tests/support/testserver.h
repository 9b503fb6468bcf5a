#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace songtao::test {

// A throwaway PostgreSQL cluster of this test process: made and started at
// first use (initdb refuses root, so under root it runs as "nobody"), on a
// socket in a private folder, with fsync off; stopped and removed when the
// process ends. Every library a test asks for is a database of its own.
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
    QString socketFolder() const { return m_folder.path(); }
    int port() const { return m_port; }

private:
    TestServer();
    bool start();
    void stop();

    QTemporaryDir m_folder;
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
