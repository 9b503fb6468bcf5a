#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace songtao::test {

// What the built program did in a child process, read from outside as a
// script reads it.
struct ProgramOutcome
{
    int status = -1; // the exit code; -1 when it crashed or did not finish
    QString out;
    QString err;
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// Runs `program` with `arguments`, `input` on its standard input.
ProgramOutcome runProgram(const QString &program, const QStringList &arguments,
                          const QByteArray &input = {}, int timeoutMs = 60000);

} // namespace songtao::test
