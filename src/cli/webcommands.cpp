// The catalogue for browsers on the school network, served until stopped.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "session/librarywatch.h"
#include "web/catalogueserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

constexpr quint16 kDefaultPort = 8080;

// Ctrl+C and SIGTERM end the event loop from inside it: the handler only
// writes a byte, which a notifier turns into quit().
int g_stopWriter = -1;

void signalled(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopWriter, &byte, 1);
}

// Each browser may hold several connections open: the descriptors a
// process may have are raised as far as the system lets them.
void allowManyConnections()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

int serve(CommandRun &run)
{
    const QString listenText = run.isSet(u"listen"_s) ? run.value(u"listen"_s) : u"127.0.0.1"_s;
    const QHostAddress address(listenText);
    if (address.isNull())
        return run.usage(u"--listen 应是本机的一个 IP 地址（如 127.0.0.1 或 0.0.0.0）："_s
                         + listenText);
    quint16 port = kDefaultPort;
    if (run.isSet(u"port"_s)) {
        bool ok = false;
        const uint value = run.value(u"port"_s).toUInt(&ok);
        if (!ok || value > 65535)
            return run.usage(u"--port 应是 0 到 65535 的数（0 为任一空闲端口）："_s
                             + run.value(u"port"_s));
        port = quint16(value);
    }
    if (!run.openLibrary())
        return kDataFault;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return run.dataFault(u"无法准备结束信号"_s);
    g_stopWriter = pair[1];
    QSocketNotifier stopNotifier(pair[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    struct sigaction action
    { };
    action.sa_handler = signalled;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    allowManyConnections();

    CatalogueServer server(run.database(), &run.clock());
    if (!server.start(address, port)) {
        ::close(pair[0]);
        ::close(pair[1]);
        return run.dataFault(u"无法在 %1 端口 %2 上提供网上书目：%3"_s.arg(listenText)
                                 .arg(port)
                                 .arg(server.errorText()));
    }
    // Other desks' changes to a server library are heard as they are
    // announced and move the stamps every answer compares; a file's stamps
    // are read at each request.
    LibraryWatch watch(run.database());
    watch.arm();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? u'[' + address.toString() + u']'
        : address.toString();
    run.out() << u"网上书目：http://"_s << host << u':' << server.port() << u"/\n"_s;
    if (address == QHostAddress::LocalHost || address == QHostAddress::LocalHostIPv6)
        run.out() << u"只有本机能打开；要让校园网上的电脑和手机打开，请用 --listen 0.0.0.0\n"_s;
    run.out() << u"按 Ctrl+C 结束\n"_s;
    run.out().flush();

    QCoreApplication::exec();

    server.stop();
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    ::close(pair[0]);
    ::close(pair[1]);
    g_stopWriter = -1;
    run.err() << u"网上书目已停止\n"_s;
    return kDone;
}

} // namespace

QList<Command> webCommands()
{
    return {
        {u"serve"_s,
         {},
         u"在网上提供只读的图书目录（网上书目），直到按 Ctrl+C 或收到 SIGTERM"_s,
         {{u"listen"_s, u"地址"_s,
           u"在哪个地址上提供（默认 127.0.0.1，只有本机能打开；0.0.0.0 为所有网卡）"_s},
          {u"port"_s, u"端口"_s, u"端口（默认 8080；0 为任一空闲端口）"_s}},
         0,
         serve},
    };
}

} // namespace songtao::cli
