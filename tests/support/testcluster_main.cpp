// Starts and stops the PostgreSQL cluster one ctest run shares: `start FILE`
// before the first test, `stop FILE` after the last (ctest fixtures), FILE
// describing the running cluster to the test processes.
#include "support/testserver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: testcluster start|stop FILE\n", stderr);
        return 2;
    }
    const QString &description = arguments.at(2);
    if (arguments.at(1) == QLatin1String("start")) {
        QString failure;
        if (!songtao::test::TestServer::startShared(description, &failure)) {
            std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (arguments.at(1) == QLatin1String("stop"))
        return songtao::test::TestServer::stopShared(description) ? 0 : 1;
    std::fputs("usage: testcluster start|stop FILE\n", stderr);
    return 2;
}
