#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

// Where a start without a command opens its window: a library folder
// (--data) or a server library (--database); both empty for the usual one.
struct WindowStart
{
    QString dataFolder;
    QString serverAddress;
};

// The window's place when `arguments` (the program first) name nothing but
// it, with at most one of --data and --database; nothing when they make a
// command line (a command, --help, --version, --date, or wrong usage,
// which the command line then explains).
std::optional<WindowStart> windowStart(const QStringList &arguments);

} // namespace songtao
