// The command line: the whole catalogue as TSV, as a script reads it.
#include "benchmark.h"
#include "childprocess.h"
#include "synthetic.h"

#include "session/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Builds a 100,000-book library with 2,000 loans in the run's folder, then times the whole child
// process that prints the catalogue as TSV. The row's note gives how many lines and megabytes were
// written.
std::vector<BenchResult> commandLineCases(const BenchContext &context)
{
    const QString name = u"command line: books over 100,000 books"_s;
    // The program is looked for one folder above the benchmark binary. Without it, the case
    // reports -1 with a note.
    const QString program =
        QFileInfo(QCoreApplication::applicationDirPath() + u"/../songtao-library"_s)
            .absoluteFilePath();
    if (!QFileInfo::exists(program))
        return {{name, -1, 1000, u"program not built"_s}};
    {
        // The session lives in its own block, so it is gone before any child opens the same
        // folder.
        Session session(context.folder);
        SyntheticLibrary library;
        if (!session.openLibrary().isEmpty() || !library.addBooks(session.database(), 100000)
            || !library.addLoans(session.database(), 2000))
            return {{name, -1, 1000, u"set-up failed"_s}};
    }
    const QString printed = context.folder + u"/books.tsv"_s;
    std::vector<double> times;
    for (int i = 0; i < context.runs; ++i) {
        // The fifth argument is the file the child's printout goes to, read back after the loop.
        // Any run that fails to start or exits non-zero ends the case with -1.
        const ChildRun run = runChild(program, {u"--data"_s, context.folder, u"books"_s},
                                      {u"ASAN_OPTIONS=verify_asan_link_order=0"_s}, {}, printed);
        if (!run.started || run.exitCode != 0)
            return {{name, -1, 1000, u"the command failed"_s}};
        times.push_back(run.wallMs);
    }
    QFile file(printed);
    qsizetype lines = 0;
    if (file.open(QIODevice::ReadOnly))
        lines = file.readAll().count('\n');
    // The size is in MB to one decimal: 12,345,678 bytes prints as 12.3.
    return {{name, median(times), 1000,
             u"whole process; %1 lines written, %2 MB"_s.arg(lines).arg(
                 double(QFileInfo(printed).size()) / 1e6, 0, 'f', 1)}};
}

const Registration registration("cli", commandLineCases);

} // namespace
} // namespace songtao::bench
