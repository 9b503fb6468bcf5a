#pragma once

#include "cli/commanddialogs.h"
#include "cli/exitcode.h"
#include "common/clock.h"
#include "session/session.h"

#include <QCommandLineParser>
#include <QStringList>

#include <memory>

class QTextStream;

namespace songtao::cli {

struct Command;

// One command being run: its parsed arguments, the library it works on,
// the clock, and the two output streams.
class CommandRun
{
public:
    CommandRun(const Command &command, QString dataFolder, std::unique_ptr<Clock> clock,
               QTextStream &out, QTextStream &err);

    // Parses the command's own arguments; an exit status when the command
    // must end here (its help was asked for, or the arguments are wrong).
    std::optional<int> parse(const QStringList &arguments);
    QString value(const QString &option) const { return m_parser.value(option); }
    bool isSet(const QString &option) const { return m_parser.isSet(option); }
    // Every value of an option given more than once, in order.
    QStringList values(const QString &option) const { return m_parser.values(option); }
    QStringList positionals() const { return m_parser.positionalArguments(); }
    QString positional(int index) const { return m_parser.positionalArguments().value(index); }
    // The positional argument at `index` read as a year; nothing (with the
    // usage message shown) when it is no year.
    std::optional<int> yearAt(int index);
    // A path given on the command line, made absolute.
    QString absolutePath(const QString &path) const;
    // A file to write, made absolute; empty (with the reason shown) when no
    // output may go there: the library's own files, a folder, a FIFO.
    QString outputPath(const QString &path);

    // Opens the library, creating it when the folder holds none, as the
    // window does; false (with the message shown) when it cannot be opened.
    bool openLibrary();

    // Ends the command: the message (if any) on standard error, and the
    // status. A data fault caused by another program's lock says so.
    int usage(const QString &message);
    int refused(const QString &message);
    int dataFault(const QString &message);

    Session &session() { return m_session; }
    Database &database() { return m_session.database(); }
    Clock &clock() { return *m_clock; }
    CommandDialogs &dialogs() { return m_dialogs; }
    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

private:
    const Command &m_command;
    Session m_session;
    std::unique_ptr<Clock> m_clock;
    QTextStream &m_out;
    QTextStream &m_err;
    CommandDialogs m_dialogs;
    QCommandLineParser m_parser;
};

// The text of a command's --help.
QString commandHelp(const Command &command);

// `text` followed by blanks up to `columns` character cells; Chinese
// characters take two cells in a terminal.
QString padded(const QString &text, int columns);

// Shown when another program holds the library's file for too long.
QString libraryInUseText(const QString &databasePath);

} // namespace songtao::cli
