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

// A command taking any number of positional arguments, none included.
inline constexpr int kAnyPositionals = -1;

// One command of the command line (a name of two words, such as
// "stocktake scan", is one command: the action is its second word): what --help says of it and what
// it runs.
struct Command
{
    QString name;
    QString arguments; // the positional arguments, as the usage line shows them
    QString summary; // one line
    QList<CommandOption> options;
    int positionalCount = 0; // or kAnyPositionals
    std::function<int(CommandRun &)> run;
    // Draws text (a PDF): the program then starts Qt's GUI part, on the
    // offscreen platform, so it still needs no display.
    bool draws = false;
};

// Every command, in the order --help lists them.
const QList<Command> &allCommands();

// The commands of each group, defined beside their code.
QList<Command> dataCommands();
QList<Command> serverCommands();
QList<Command> transferCommands();
QList<Command> listCommands();
QList<Command> circulationCommands();
QList<Command> printCommands();
QList<Command> upkeepCommands();
QList<Command> stocktakeCommands();
QList<Command> reportingCommands();
QList<Command> webCommands();
QList<Command> lookupCommands();

} // namespace songtao::cli
