/*
 * Carries one command from its arguments to its exit status. CommandRun owns the session, clock,
 * dialogs and argument parser for a single command. parse registers --help and the command's
 * options, checks every value's length and the count of positional arguments, and the accessors
 * read that same parser afterwards. openLibrary, usage, refused and dataFault write their messages
 * to the error stream and give the statuses. dataFault checks the database's busy flag, its
 * lost-connection notice and the notices the dialogs already printed, so a cause is not told
 * twice. The free helpers build command help with columns padded by terminal cell width.
 */
#include "cli/commandrun.h"

#include "common/cleankey.h"
#include "common/outputguard.h"

#include "cli/command.h"
#include "session/libraryfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {

// The dialogs get the same error stream, so box notices and run messages come out interleaved in
// order.
CommandRun::CommandRun(const Command &command, QString dataFolder, std::unique_ptr<Clock> clock,
                       QTextStream &out, QTextStream &err)
    : m_command(command),
      m_session(std::move(dataFolder)),
      m_clock(std::move(clock)),
      m_out(out),
      m_err(err),
      m_dialogs(err)
{ }

std::optional<int> CommandRun::parse(const QStringList &arguments)
{
    // Called once per run: each call adds the options to the same member parser again.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(u"help"_s);
    m_parser.addOption(help);
    for (const CommandOption &option : m_command.options) {
        // An empty valueName makes a plain flag; otherwise the option takes a value.
        m_parser.addOption(
            option.valueName.isEmpty()
                ? QCommandLineOption(option.name, option.description)
                : QCommandLineOption(option.name, option.description, option.valueName));
    }
    // The command name goes first because the parser treats the first element as the program name
    // and skips it.
    if (!m_parser.parse(QStringList{m_command.name} + arguments))
        return usage(m_parser.errorText() + u"\n"_s + commandHelp(m_command));
    if (m_parser.isSet(help)) {
        m_out << commandHelp(m_command);
        return kDone;
    }
    // No value of the library is longer; a huge argument would be looked
    // up, copied and stored whole before any rule could refuse it.
    QStringList given = m_parser.positionalArguments();
    // Every repetition of each valued option is checked, not only the last one.
    for (const CommandOption &option : m_command.options)
        if (!option.valueName.isEmpty())
            given << m_parser.values(option.name);
    for (const QString &value : std::as_const(given)) {
        // The message shows only the first 20 characters and an ellipsis, so a huge value is not
        // echoed back whole.
        if (value.size() > kMaxTextCharacters)
            return usage(u"参数超过 "_s + QString::number(kMaxTextCharacters) + u" 字："_s
                         + value.left(20) + u'…');
    }
    // Example: with positionalCount 1, the arguments {"a","b"} give the extra-arguments message
    // ending in "b", and no arguments give the missing-argument one.
    if (m_command.positionalCount != kAnyPositionals
        && m_parser.positionalArguments().size() != m_command.positionalCount) {
        const QString text = m_parser.positionalArguments().size() < m_command.positionalCount
            ? u"缺少参数"_s
            : u"多余的参数："_s
                + m_parser.positionalArguments().mid(m_command.positionalCount).join(u' ');
        return usage(text + u"\n"_s + commandHelp(m_command));
    }
    return std::nullopt;
}

std::optional<int> CommandRun::yearAt(int index)
{
    bool isNumber = false;
    const int year = positional(index).toInt(&isNumber);
    // "0", "10000" and "19x" are all refused. The usage message is printed here, but the caller
    // must still return kUsage itself.
    if (!isNumber || year < 1 || year > 9999) {
        usage(u"年份应为数字："_s + positional(index));
        return std::nullopt;
    }
    return year;
}

QString CommandRun::absolutePath(const QString &path) const
{
    return QFileInfo(path).absoluteFilePath();
}

QString CommandRun::outputPath(const QString &path)
{
    const QString absolute = absolutePath(path);
    // On a refusal the message is already printed and an empty path is returned, so callers must
    // test for empty.
    if (const QString refusal = outputRefusal(absolute); !refusal.isEmpty()) {
        usage(refusal);
        return {};
    }
    return absolute;
}

bool CommandRun::openLibrary()
{
    if (m_session.onServer()) {
        const QStringList problems = m_session.openLibrary();
        if (problems.isEmpty())
            return true;
        // The connection's own message names the server and the cause.
        if (!database().isOpen()) {
            m_err << problems.join(u'\n') << u'\n';
            return false;
        }
        // The connection is open but the library has problems: each one is printed, then the
        // location.
        for (const QString &problem : problems)
            m_err << problem << u'\n';
        dataFault(u"无法打开图书馆数据："_s + m_session.location());
        return false;
    }
    // A new library may start in a folder that does not exist yet. A path
    // that is something else, or a database name taken by a folder or a
    // pipe, is said as such rather than as every table failing to open.
    const QString folder = m_session.dataFolder();
    if (!makeLibraryFolder(folder)) {
        const QFileInfo info(folder);
        // Something already at the path, or a dangling symlink, is reported as not being a folder;
        // anything else is reported as a failure to create it.
        dataFault(info.exists() || info.isSymLink() ? u"不是文件夹："_s + folder
                                                    : u"无法建立数据文件夹："_s + folder);
        return false;
    }
    const QFileInfo file(m_session.databasePath());
    // A dangling symlink fails isFile() while isSymLink() is true, so it is refused here along
    // with folders and pipes.
    if ((file.exists() || file.isSymLink()) && !file.isFile()) {
        dataFault(u"数据库文件不是文件："_s + m_session.databasePath());
        return false;
    }
    const QStringList messages = m_session.openLibrary();
    if (messages.isEmpty())
        return true;
    // While busy, the open's own messages are held back, because dataFault prints the
    // library-in-use line instead.
    if (!database().wasBusy()) {
        for (const QString &message : messages)
            m_err << message << u'\n';
    }
    dataFault(u"无法打开图书馆数据："_s + m_session.databasePath());
    return false;
}

int CommandRun::usage(const QString &message)
{
    m_err << message << u'\n';
    return kUsage;
}

int CommandRun::refused(const QString &message)
{
    // An empty message prints nothing, for callers whose cause has already been shown.
    if (!message.isEmpty())
        m_err << message << u'\n';
    return kRefused;
}

int CommandRun::dataFault(const QString &message)
{
    if (database().wasBusy())
        m_err << libraryInUseText(m_session.location()) << u'\n';
    // A box may have said it already (see CommandDialogs).
    const QString lost = database().lostConnectionNotice();
    // A notice only needs to contain the lost-connection text to count. An empty text matches
    // every notice, but the isEmpty test below stops any output then.
    const bool toldLost = std::any_of(m_dialogs.notices().cbegin(), m_dialogs.notices().cend(),
                                      [&](const QString &notice) { return notice.contains(lost); });
    if (!lost.isEmpty() && !toldLost)
        m_err << lost << u'\n';
    if (!message.isEmpty())
        m_err << message << u'\n';
    return kDataFault;
}

// The option as typed: a one-letter option (-o) with one dash, as is usual.
static QString optionFlag(const QString &name)
{
    // Example: "o" becomes "-o" and "title" becomes "--title".
    QString flag = name.size() == 1 ? u"-"_s : u"--"_s;
    flag.append(name);
    return flag;
}

QString commandHelp(const Command &command)
{
    // The usage line names --data and --date but not --database.
    QString text = u"用法：songtao-library [--data 文件夹] [--date YYYY-MM-DD] "_s + command.name;
    for (const CommandOption &option : command.options)
        text += u" ["_s + optionFlag(option.name)
            + (option.valueName.isEmpty() ? QString() : u' ' + option.valueName) + u']';
    if (!command.arguments.isEmpty())
        text += u' ' + command.arguments;
    text += u"\n"_s + command.summary + u'\n';
    for (const CommandOption &option : command.options) {
        QString left = u"  "_s + optionFlag(option.name);
        if (!option.valueName.isEmpty())
            left += u' ' + option.valueName;
        // The option and its value name fill a left column 26 cells wide, followed by the
        // description.
        text += padded(left, 26) + option.description + u'\n';
    }
    return text;
}

QString padded(const QString &text, int columns)
{
    int used = 0;
    for (const QChar c : text)
        used += c.unicode() >= 0x1100 ? 2 : 1;
    // At least one blank is always added: a text of 25 cells padded to 22 still gets one.
    return text + QString(std::max(1, columns - used), u' ');
}

QString libraryInUseText(const QString &databasePath)
{
    return u"图书馆数据正被另一个程序使用，请稍后再试："_s + databasePath;
}

} // namespace songtao::cli
