/*
 * Runs one command line from start to end: the program's own options (--data, --database, --date,
 * --help, --version) are parsed first, the command is found by one word or by two, a clock and a
 * data folder are set up, and the remaining arguments go to a CommandRun. That run's parse must
 * come back empty before the command's function is called. commandLineDraws repeats the same
 * option parse only to find the named command. The command table is built once, on first use, and
 * the wrapper without streams puts UTF-8 streams on the process's standard output and error.
 */
#include "cli/commandline.h"

#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/exitcode.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "session/libraryfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// Today is a given day; the time of day runs on, so that backups made on
// that day still get names of their own.
class DayClock final : public Clock
{
public:
    explicit DayClock(QDate day) : m_day(day) { }
    // Each call takes the date from the stored day and the time from a fresh system clock reading.
    // So two backups made a minute apart under --date still get different times.
    QDateTime now() const override { return QDateTime(m_day, SystemClock().now().time()); }

private:
    QDate m_day;
};

QString programHelp()
{
    // Built anew on every call. The data location line reads userDataFolder() here, and an empty
    // one prints the notice for a missing HOME instead of a path.
    QString text =
        u"用法：songtao-library                      打开图书管理窗口\n"
        "      songtao-library [--data 文件夹 | --database 地址] [--date YYYY-MM-DD] 命令 [参数]\n"
        "      songtao-library --database 地址          打开服务器上图书馆的窗口\n"
        "      songtao-library --help | --version | 命令 --help\n\n"
        "选项：\n"
        "  --data 文件夹             存放数据库.sdb及其备份的文件夹（默认：窗口所用的文件夹）\n"
        "  --database 地址           用 PostgreSQL 服务器上的图书馆（libpq 连接地址，如\n"
        "                            postgresql://desk@server/library），而不是数据库.sdb\n"
        "  --date YYYY-MM-DD         作为今天的日期（默认：系统时钟）\n\n"
        "数据位置：程序所在的文件夹里有数据库.sdb时（从旧版本复制来的，或便携的文件夹）就用它，\n"
        "          否则用用户的数据文件夹（首次使用时创建）：\n"
        "          "_s
        + (userDataFolder().isEmpty() ? u"（没有主文件夹：HOME 未设置）"_s : userDataFolder())
        + u"\n          现在用的是："_s + defaultLibraryFolder()
        + u"\n\n"
          "命令：\n"_s;
    // One line per command, in the order allCommands() holds them, with each name padded to 22
    // terminal cells.
    for (const Command &command : allCommands())
        text += u"  "_s + padded(command.name, 22) + command.summary + u'\n';
    text += u"\n退出状态：0 完成；1 被图书馆的规则拒绝；2 用法错误；3 数据无法读取或写入\n"_s;
    return text;
}

// The pointer points into the function-local static list of allCommands(), which is never changed
// after it is built, so it stays valid for the whole run. With two commands of the same name, the
// first one wins.
const Command *findCommand(const QString &name)
{
    for (const Command &command : allCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// The actions of a group of two-word commands ("stocktake" → start, scan, …).
QStringList actionsOf(const QString &group)
{
    QStringList actions;
    // A trailing space is needed, so a command named exactly like the group does not count. For
    // example, "stocktake scan" under the group "stocktake" gives "scan".
    for (const Command &command : allCommands())
        if (command.name.startsWith(group + u' '))
            actions << command.name.mid(group.size() + 1);
    return actions;
}

} // namespace

const QList<Command> &allCommands()
{
    // The lambda runs only on the first call. The order of the appends sets the order of the help
    // listing and of lookups.
    static const QList<Command> commands = [] {
        QList<Command> all;
        all << dataCommands() << serverCommands() << transferCommands() << listCommands()
            << circulationCommands() << upkeepCommands() << stocktakeCommands()
            << reportingCommands() << lookupCommands();
        all << printCommands() << webCommands();
        return all;
    }();
    return commands;
}

bool commandLineDraws(const QStringList &arguments)
{
    // The option set must match runCommandLine's. Otherwise an option's value, such as the folder
    // after --data, could be taken for the command name.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOptions({QCommandLineOption(u"data"_s, {}, u"文件夹"_s),
                       QCommandLineOption(u"database"_s, {}, u"地址"_s),
                       QCommandLineOption(u"date"_s, {}, u"YYYY-MM-DD"_s),
                       QCommandLineOption(u"help"_s), QCommandLineOption(u"version"_s)});
    if (!parser.parse(arguments) || parser.positionalArguments().isEmpty())
        return false;
    // Only the first positional word is looked up here.
    const Command *command = findCommand(parser.positionalArguments().constFirst());
    return command != nullptr && command->draws;
}

int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    // With this mode, "-data" is read the same as "--data".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything from the command on is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption data(u"data"_s, {}, u"文件夹"_s);
    const QCommandLineOption server(u"database"_s, {}, u"地址"_s);
    const QCommandLineOption date(u"date"_s, {}, u"YYYY-MM-DD"_s);
    const QCommandLineOption help(u"help"_s);
    const QCommandLineOption version(u"version"_s);
    parser.addOptions({data, server, date, help, version});
    if (!parser.parse(arguments)) {
        err << parser.errorText() << u"\n\n"_s << programHelp();
        return kUsage;
    }
    // --version is checked before --help and before any command, so it wins over both.
    if (parser.isSet(version)) {
        out << u"songtao-library "_s << QCoreApplication::applicationVersion() << u'\n'
            << u"许可证：GNU 通用公共许可证第 3 版或（由你选择）任何更新的版本"
               "（GPL-3.0-or-later），全文见 /usr/share/common-licenses/GPL-3。\n"
               "本程序是自由软件：你可以再分发和修改它；它不带任何担保。\n"_s;
        return kDone;
    }
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(help) || rest.isEmpty()) {
        (rest.isEmpty() && !parser.isSet(help) ? err : out) << programHelp();
        return parser.isSet(help) ? kDone : kUsage;
    }
    // A command of two words (a group and its action) is looked up whole.
    qsizetype words = 1;
    const Command *command = findCommand(rest.constFirst());
    if (command == nullptr && rest.size() > 1) {
        // Example: "stocktake scan 123" finds no "stocktake", then finds "stocktake scan". words
        // becomes 2, so only {"123"} is passed to the command.
        command = findCommand(rest.constFirst() + u' ' + rest.at(1));
        words = 2;
    }
    if (command == nullptr) {
        // When the first word names a known group, the missing or wrong action is reported with
        // that group's actions rather than the full help.
        const QStringList actions = actionsOf(rest.constFirst());
        if (!actions.isEmpty()) {
            err << (rest.size() > 1 ? u"未知的操作："_s + rest.at(1) : u"缺少操作"_s) << u"\n"_s
                << rest.constFirst() << u" 的操作："_s << actions.join(u", "_s) << u'\n';
            return kUsage;
        }
        err << u"未知的命令："_s << rest.constFirst() << u"\n\n"_s << programHelp();
        return kUsage;
    }

    // The system clock is the default; a valid --date replaces it with a DayClock.
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    if (parser.isSet(date)) {
        // The format is strict: a month or day written without its leading zero gives an invalid
        // date and is refused.
        const QDate day = QDate::fromString(parser.value(date), u"yyyy-MM-dd"_s);
        if (!day.isValid()) {
            err << u"日期应写作YYYY-MM-DD："_s << parser.value(date) << u'\n';
            return kUsage;
        }
        // A date that parses must also pass the range check that entered dates get.
        if (!isEnteredDateInRange(day)) {
            err << dateOutOfRangeText(parser.value(date)) << u'\n';
            return kUsage;
        }
        clock = std::make_unique<DayClock>(day);
    }
    // Without --data, the library the window would open.
    QString folder = defaultLibraryFolder();
    if (parser.isSet(data)) {
        // An empty value is refused before it could be made absolute against the working folder.
        if (parser.value(data).isEmpty()) {
            err << u"--data 需要一个文件夹\n"_s;
            return kUsage;
        }
        // A relative folder is resolved against the current working directory.
        folder = QFileInfo(parser.value(data)).absoluteFilePath();
    }

    if (parser.isSet(server) && parser.value(server).isEmpty()) {
        err << u"--database 需要一个连接地址\n"_s;
        return kUsage;
    }
    // These two checks come after the folder has been set, but before any run exists, so a wrong
    // combination never touches a library.
    if (parser.isSet(server) && parser.isSet(data)) {
        err << u"--data 与 --database 只能用一个\n"_s;
        return kUsage;
    }

    // The run takes ownership of the clock. The folder is passed even when a server address
    // follows.
    CommandRun run(*command, folder, std::move(clock), out, err);
    // The address is set before the command's arguments are parsed and before the command runs, so
    // every library access goes to the server.
    if (parser.isSet(server))
        run.session().setServerAddress(parser.value(server));
    // A status here means the run ended early: help was printed, or the arguments were wrong.
    if (const std::optional<int> ended = run.parse(rest.mid(words)))
        return *ended;
    return command->run(run);
}

int runCommandLine(const QStringList &arguments)
{
    QFile standardOutput;
    QFile standardError;
    // If either standard stream cannot be wrapped, no message can be written, so only the
    // data-fault status is returned.
    if (!standardOutput.open(stdout, QIODevice::WriteOnly)
        || !standardError.open(stderr, QIODevice::WriteOnly))
        return kDataFault;
    QTextStream out(&standardOutput);
    QTextStream err(&standardError);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    int status = runCommandLine(arguments, out, err);
    // The text stream is flushed first so its status reflects every write before it is checked.
    out.flush();
    // A result that never reached its reader (a full disk behind a
    // redirection) was not delivered.
    if (out.status() != QTextStream::Ok || !standardOutput.flush()) {
        err << u"无法写出结果\n"_s;
        // Only a successful status becomes a data fault; refusals and usage errors keep their own
        // codes.
        status = status == kDone ? kDataFault : status;
    }
    err.flush();
    return status;
}

} // namespace songtao::cli
