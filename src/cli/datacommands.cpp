// The library's file itself: its check, a backup, the list of backups.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "maintenance/backups.h"
#include "maintenance/clearing.h"
#include "maintenance/loancheck.h"
#include "maintenance/restore.h"
#include "store/server/serverschema.h"
#include "store/tablecheck.h"

#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// The check's verdict: each problem on a line of its own, or "ok".
int reportProblems(CommandRun &run, const QStringList &problems)
{
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            run.out() << problem << u'\n';
        return kDataFault;
    }
    run.out() << u"ok\n"_s;
    return kDone;
}

// On a server: the tables there, their columns, and the loan strings
// against 借出数据; what only a file has (SQLite's integrity check, its
// schema holding nothing foreign) the server keeps itself.
int checkServer(CommandRun &run)
{
    Database &database = run.database();
    QString failure;
    if (!database.openServer(run.session().serverAddress(), &failure)) {
        run.err() << failure << u'\n';
        return kDataFault;
    }
    QStringList problems = serverLibraryProblems(database);
    if (problems.isEmpty())
        problems = tableProblems(database);
    if (problems.isEmpty()) {
        const std::optional<QStringList> mismatches = loanMismatches(database);
        if (!mismatches)
            problems << u"无法读取读者数据或借出数据："_s + database.lastError();
        else
            problems << *mismatches;
    }
    run.err() << u"服务器上的图书馆不作文件才有的检查（SQLite 完整性检查、文件中的其他内容）"_s
              << u'\n';
    return reportProblems(run, problems);
}

// Never creates, changes, moves or renames the file: it is opened for
// reading only, so even a journal left behind by a crash stays as it is.
int check(CommandRun &run)
{
    if (run.session().onServer())
        return checkServer(run);
    const QString path = run.session().databasePath();
    if (!QFileInfo::exists(path))
        return run.dataFault(u"数据库文件不存在："_s + path);
    if (!QFileInfo(path).isFile())
        return run.dataFault(u"不是文件："_s + path);
    // Read as any file from outside is: its own triggers and views never
    // run, and no reading of it runs without end.
    Database &database = run.database();
    if (!database.openForeign(path, false)) {
        if (database.wasBusy())
            return run.dataFault({});
        const QString journal = path + u"-journal"_s;
        if (QFileInfo(journal).size() > 0) {
            run.out() << u"数据库留有未完成事务的日志文件，需由本程序打开一次以回滚："_s << journal
                      << u'\n';
            return kDataFault;
        }
        run.out() << u"数据库文件已损坏，无法打开："_s << path << u'\n';
        return kDataFault;
    }
    QStringList problems = libraryProblems(database);
    if (database.wasBusy())
        return run.dataFault({});
    if (database.timedOut())
        problems.prepend(u"检查超时，该文件含有读不完的内容"_s);
    return reportProblems(run, problems);
}

int backup(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    const QString path = makeBackup(run.session(), run.clock());
    if (path.isEmpty())
        return run.dataFault(kBackupFailedText);
    run.out() << QFileInfo(path).absoluteFilePath() << u'\n';
    return kDone;
}

int backups(CommandRun &run)
{
    TsvWriter table(run.out());
    table.row({u"文件"_s, u"大小"_s, u"时间"_s});
    for (const QString &path : listBackups(run.session().dataFolder())) {
        const QFileInfo file(path);
        table.row({file.absoluteFilePath(), QString::number(file.size()),
                   backupMoment(path).time.toString(u"yyyy-MM-dd HH:mm:ss"_s)});
    }
    return kDone;
}

// The same restore as the data page's: the file is checked first, the
// library backed up, then replaced in one rename.
int restore(CommandRun &run)
{
    const QString source = run.absolutePath(run.positional(0));
    if (const QString problem = backupFileProblem(source, run.session().databasePath());
        !problem.isEmpty())
        return run.usage(problem);
    if (!run.openLibrary())
        return kDataFault;
    // A backup that will be refused is refused before anything is counted
    // in it, as the page refuses it before its question.
    const BackupSummary summary = inspectBackup(source, run.session().databasePath());
    if (!summary.usable)
        return run.dataFault(u"所选备份不能使用，数据库未作任何改变：\n"_s
                             + summary.problems.join(u'\n'));
    // What the page's question says, said before the library is replaced.
    const std::optional<UndoneByRestore> undone = undoneByRestore(run.database(), source);
    if (undone)
        run.err() << undoneText(*undone) << u'\n';
    const RestoreOutcome outcome = restoreBackup(run.session(), run.clock(), source);
    if (outcome.result != RestoreResult::Restored)
        return run.dataFault(outcome.message);
    run.err() << outcome.message << u'\n';
    return kDone;
}

// The data page's clearing: the library is backed up first; the backup's
// path goes to standard output.
int clear(CommandRun &run)
{
    static const QHash<QString, ClearTarget> targets = {
        {u"books"_s, ClearTarget::Books},
        {u"readers"_s, ClearTarget::Readers},
        {u"loans"_s, ClearTarget::LentBooks},
    };
    const QString name = run.positional(0);
    if (!targets.contains(name))
        return run.usage(
            u"请给出要清空的数据：books（图书数据）、readers（读者数据）或 loans（借出数据）"_s);
    if (!run.openLibrary())
        return kDataFault;
    const std::optional<ClearPlan> plan = planClearing(targets.value(name), run.database());
    if (!plan)
        return run.dataFault(u"无法读取要清空的数据表，未清空"_s);
    const ClearOutcome outcome = runClearing(targets.value(name), run.session(), run.clock());
    if (!outcome.cleared)
        return run.dataFault(outcome.message);
    run.out() << QFileInfo(outcome.backupPath).absoluteFilePath() << u'\n';
    run.err() << outcome.message << u'\n';
    return kDone;
}

} // namespace

QList<Command> dataCommands()
{
    return {
        {u"check"_s,
         {},
         u"检查数据库文件（完整性、四个数据表，有无本系统不认识的内容），不作任何修改；与 --database 一起时检查服务器上的数据表及借书记录与借出数据是否一致"_s,
         {},
         0,
         check},
        {u"backup"_s, {}, u"备份数据库，输出备份文件的路径"_s, {}, 0, backup},
        {u"backups"_s, {}, u"列出备份文件：文件、大小、时间，新的在前"_s, {}, 0, backups},
        {u"restore"_s,
         u"FILE"_s,
         u"用备份文件恢复数据库：先检查该文件，再锁定并备份当前数据库，然后整体替换"_s,
         {},
         1,
         restore},
        {u"clear"_s,
         u"books|readers|loans"_s,
         u"先备份数据库，再清空图书数据、读者数据或借出数据（清空借出数据时读者的借书记录一并清除），输出备份文件的路径"_s,
         {},
         1,
         clear},
    };
}

} // namespace songtao::cli
