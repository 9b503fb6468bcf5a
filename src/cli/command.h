#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace songtao::cli {

class CommandRun;

// An option of one command, as its help lists it.
struct CommandOption
{
    QString name; // without the dashes
    QString valueName; // empty for a switch
    QString description;
};

// One command of the command line: what --help says of it and what it runs.
struct Command
{
    QString name;
    QString arguments; // the positional arguments, as the usage line shows them
    QString summary; // one line
    QList<CommandOption> options;
    int positionalCount = 0;
    std::function<int(CommandRun &)> run;
};

// Every command, in the order --help lists them.
const QList<Command> &allCommands();

// The commands of each group, defined beside their code.
QList<Command> dataCommands();
QList<Command> transferCommands();
QList<Command> listCommands();
QList<Command> circulationCommands();
QList<Command> reportingCommands();

} // namespace songtao::cli
