/*
 * Runs a program to completion in a child process. All the input is written at once and the input
 * channel is then closed, so the program sees end of file; the exit status and UTF-8 output are
 * gathered afterwards.
 */
#include "support/programrun.h"

#include <QProcess>

namespace songtao::test {

ProgramOutcome runProgram(const QString &program, const QStringList &arguments,
                          const QByteArray &input, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    ProgramOutcome outcome;
    // On a timeout, or when the program never started, the outcome stays at status -1 with empty
    // output.
    if (!process.waitForFinished(timeoutMs))
        return outcome;
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace songtao::test
