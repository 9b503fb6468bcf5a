// The library's file itself: its check, a backup, the list of backups.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "common/datetimetext.h"
#include "maintenance/backups.h"
#include "store/tablecheck.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// Never creates, changes, moves or renames the file: it is opened for
// reading only, so even a journal left behind by a crash stays as it is.
int check(CommandRun &run)
{
    const QString path = run.session().databasePath();
    if (!QFileInfo(path).isFile())
        return run.dataFault(u"数据库文件不存在："_s + path);
    Database &database = run.database();
    if (!database.openReadOnly(path)) {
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
    const QStringList problems = libraryProblems(database);
    if (database.wasBusy())
        return run.dataFault({});
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            run.out() << problem << u'\n';
        return kDataFault;
    }
    run.out() << u"ok\n"_s;
    return kDone;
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

struct BackupFile
{
    QString path;
    qint64 size;
    QDateTime time;
    int ofTheSecond; // 1 for the first backup of its second, then 2, 3...
};

// When the backup was made: the time its name carries, which survives
// copying the file elsewhere; the file's own time when the name has none.
BackupFile backupFile(const QFileInfo &file)
{
    QString moment = file.completeBaseName();
    moment.remove(0, qsizetype(u"数据库"_s.size()));
    // "-2", "-3"... mark later backups of the same second.
    static const QRegularExpression sameSecond(u"-(\\d+)$"_s);
    const QRegularExpressionMatch later = sameSecond.match(moment);
    int ofTheSecond = 1;
    if (later.hasMatch()) {
        ofTheSecond = later.captured(1).toInt();
        moment.chop(later.capturedLength());
    }
    const QDateTime named = parseDateTimeText(moment);
    return {file.absoluteFilePath(), file.size(),
            named != invalidDateTime() ? named : file.lastModified(), ofTheSecond};
}

int backups(CommandRun &run)
{
    QList<BackupFile> files;
    for (const QString &path : listBackups(run.session().dataFolder()))
        files.append(backupFile(QFileInfo(path)));
    std::stable_sort(files.begin(), files.end(), [](const BackupFile &a, const BackupFile &b) {
        return a.time != b.time ? a.time > b.time : a.ofTheSecond > b.ofTheSecond;
    });
    TsvWriter table(run.out());
    table.row({u"文件"_s, u"大小"_s, u"时间"_s});
    for (const BackupFile &file : files)
        table.row(
            {file.path, QString::number(file.size), file.time.toString(u"yyyy-MM-dd HH:mm:ss"_s)});
    return kDone;
}

} // namespace

QList<Command> dataCommands()
{
    return {
        {u"check"_s, {}, u"检查数据库文件（完整性与四个数据表），不作任何修改"_s, {}, 0, check},
        {u"backup"_s, {}, u"备份数据库，输出备份文件的路径"_s, {}, 0, backup},
        {u"backups"_s, {}, u"列出备份文件：文件、大小、时间，新的在前"_s, {}, 0, backups},
    };
}

} // namespace songtao::cli
