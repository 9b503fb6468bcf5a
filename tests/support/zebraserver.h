#pragma once

#include "records/isbnlookup.h"

#include <QProcess>
#include <QString>

namespace songtao::test {

// A real Z39.50 server (Zebra) on 127.0.0.1 holding the CNMARC and MARC 21
// fixture records of tests/records/data, indexed in `folder`; stopped when
// this goes.
class ZebraServer
{
public:
    ZebraServer() = default;
    ZebraServer(const ZebraServer &) = delete;
    ZebraServer &operator=(const ZebraServer &) = delete;
    ~ZebraServer() { stop(); }

    // Indexes the records and starts the server, waiting until it answers.
    // Empty when it did; else what went wrong.
    QString start(const QString &folder);
    void stop();

    int port() const { return m_port; }
    // The server as a look-up asks it: tcp:127.0.0.1:PORT/Default, usmarc.
    LookupServer target() const;

private:
    QProcess m_server;
    int m_port = 0;
};

} // namespace songtao::test
