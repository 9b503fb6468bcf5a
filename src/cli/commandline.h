#pragma once

#include <QStringList>

class QTextStream;

namespace songtao::cli {

// Runs the command line `arguments` (the program's name first) and gives
// the exit status. Tables and results go to `out`, messages to `err`.
int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Whether the command of `arguments` draws text (a PDF of labels or cards)
// and so needs Qt's GUI part rather than the core alone. False for wrong
// usage, which then fails as usual.
bool commandLineDraws(const QStringList &arguments);

// The same on the process's standard output and error, as UTF-8; a result
// that could not be written out is a data fault.
int runCommandLine(const QStringList &arguments);

} // namespace songtao::cli
