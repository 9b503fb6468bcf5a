#include "maintenance/damagedlibrary.h"

#include "common/atomicfile.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "common/numbertext.h"
#include "maintenance/backups.h"
#include "maintenance/rescuenote.h"
#include "maintenance/restore.h"
#include "maintenance/serverstart.h"
#include "session/session.h"
#include "store/database.h"
#include "store/rescuecopy.h"
#include "store/schema.h"
#include "store/tablecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kDamagedTitle = u"数据库已损坏"_s;

// A byte-for-byte copy under a backup's name: SQLite's own copy would refuse
// a file its check finds fault in, and this one must be kept as it is.
QString copyAsBackup(const QString &databasePath, const QDateTime &moment)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    QFile source(databasePath);
    AtomicFileWriter out;
    if (!source.open(QIODevice::ReadOnly)
        || !out.open(nextBackupPath(folder, moment), FileAccess::Private))
        return {};
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || !out.write(chunk))
            return {};
    }
    return out.commitUnderNewName([&] { return nextBackupPath(folder, moment); });
}

QString newestGoodBackup(const QString &folder, const QString &databasePath, BackupSummary &summary)
{
    for (const QString &path : listBackups(folder)) {
        summary = inspectBackup(path, databasePath);
        if (summary.usable)
            return path;
    }
    return {};
}

// Puts a file moved aside back under its old name, when what was to replace
// it could not be made: the next start then finds it again, rather than an
// empty new library.
void moveBack(const QString &aside, const QString &databasePath)
{
    if (!QFileInfo::exists(databasePath))
        std::rename(QFile::encodeName(aside).constData(),
                    QFile::encodeName(databasePath).constData());
}

QString rescueSummary(const RescueReport &report)
{
    QString text = report.byVacuum ? u"已从损坏的文件中完整读出全部数据，建成新的数据库："_s
                                   : u"已把损坏的文件中还能读出的数据抢救到新的数据库："_s;
    for (const RescuedTable &table : report.tables) {
        text += u"\n"_s + table.name + u"："_s + integerText(table.rows) + u" 行"_s
            + (table.whole ? QString() : u"（有部分行无法读出）"_s);
    }
    if (report.unplacedRows > 0)
        text += u"\n另有 "_s + integerText(report.unplacedRows)
            + u" 行无法确定属于哪个数据表，已放在数据表“"_s + kUnplacedRowsTable + u"”中"_s;
    return text;
}

} // namespace

LibraryDiagnosis diagnoseLibrary(const QString &databasePath)
{
    const QFileInfo file(databasePath);
    if (!file.exists())
        return {};
    if (file.isDir())
        return {LibraryCondition::Damaged, {u"它是一个文件夹，不是数据库文件"_s}};
    // Only a missing file starts a new library: an empty one, or one that
    // lacks any of the four tables, has lost data and goes through the same
    // choices as any other damage.
    if (file.size() == 0)
        return {LibraryCondition::Damaged, {u"文件是空的（0 字节）"_s}};
    Database probe;
    if (probe.open(databasePath, false)) {
        const QStringList missing = missingLibraryTables(probe);
        if (missing.isEmpty())
            return {};
        return {LibraryCondition::Damaged, {u"缺少数据表："_s + missing.join(u'、')}};
    }
    if (probe.wasBusy())
        return {LibraryCondition::Busy, {}};
    // A damaged file is read with its schema distrusted and in bounded
    // time: what it declares may be as damaged as the rest.
    if (probe.openUnchecked(databasePath, true) && probe.distrust()) {
        QStringList problems = probe.integrityProblems().mid(0, 5);
        if (tablesReadCompletely(probe))
            return {LibraryCondition::Faulty, problems};
        if (problems.isEmpty())
            problems << u"数据表无法完整读出"_s;
        return {LibraryCondition::Damaged, problems};
    }
    return {LibraryCondition::Damaged, {u"文件已损坏或不是数据库文件"_s}};
}

QString moveDamagedAside(const QString &databasePath, const QDateTime &moment)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString stem = u"已损坏的数据库"_s + dateTimeText(moment);
    QString aside = folder + u'/' + stem + u".sdb"_s;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + u"-journal"_s); ++n)
        aside = folder + u'/' + stem + u'-' + QString::number(n) + u".sdb"_s;
    // renameat2 with RENAME_NOREPLACE, through placeNewFile: nothing there
    // is ever replaced, a folder moves as a file does.
    if (!placeNewFile(databasePath, aside))
        return {};
    // A journal left beside the damaged file belongs to it: played back into
    // a restored or rescued file, it would damage that one too.
    for (const QString &suffix : {u"-journal"_s, u"-wal"_s}) {
        if (QFileInfo::exists(databasePath + suffix))
            placeNewFile(databasePath + suffix, aside + suffix);
    }
    return aside;
}

StartOutcome openLibraryAtStart(Session &session, Dialogs &dialogs, const Clock &clock)
{
    // A server keeps its own files whole: the file's checks and rescue are
    // not ours to run there.
    if (session.onServer())
        return openServerAtStart(session, dialogs);
    const QString path = session.databasePath();
    const LibraryDiagnosis diagnosis = diagnoseLibrary(path);
    switch (diagnosis.condition) {
    case LibraryCondition::Ready:
    case LibraryCondition::Busy:
        return {session.openLibrary(), false};
    case LibraryCondition::Faulty: {
        const QString backup = copyAsBackup(path, clock.now());
        QString text =
            u"SQLite 检查发现数据库文件有损坏，但四个数据表都能完整读出，可以继续使用。\n"_s;
        text += backup.isEmpty() ? kBackupFailedText
                                 : u"已把它原样备份为："_s + QDir::toNativeSeparators(backup);
        text += u"\n建议尽快核对数据；需要时可在“数据管理”中恢复较早的备份。"_s;
        dialogs.notify(text, kNoticeTitle, MessageIcon::Warning);
        // Opened as it is; should that fail, the ordinary opening says so.
        session.database().openUnchecked(path, false);
        return {session.openLibrary(), false};
    }
    case LibraryCondition::Damaged:
        break;
    }

    BackupSummary good;
    const QString backup = newestGoodBackup(session.dataFolder(), path, good);
    QString text = u"数据库文件已损坏，无法打开：\n"_s + QDir::toNativeSeparators(path) + u"\n（"_s
        + diagnosis.problems.value(0) + u"）\n\n"_s;
    text += backup.isEmpty() ? u"没有可用的备份。"_s
                             : u"最新的完好备份："_s + QDir::toNativeSeparators(backup) + u"\n"_s
            + backupDescription(good);
    text += u"\n\n恢复或抢救之前，损坏的文件会改名保留，不会被覆盖。"_s;
    const QString restoreOption = u"恢复最新的完好备份"_s;
    const QString rescueOption = u"抢救可读数据"_s;
    QStringList options;
    if (!backup.isEmpty())
        options << restoreOption;
    options << rescueOption << u"退出"_s;
    const QString chosen = options.value(dialogs.choose(text, kDamagedTitle, options));
    if (chosen != restoreOption && chosen != rescueOption)
        return {{}, true};

    const QString aside = moveDamagedAside(path, clock.now());
    if (aside.isEmpty()) {
        dialogs.notify(u"无法移开损坏的数据库文件，未作任何改变："_s
                           + QDir::toNativeSeparators(path),
                       kNoticeTitle, MessageIcon::Error);
        return {{}, true};
    }
    const QString asideText = u"\n损坏的文件已改名保留为："_s + QDir::toNativeSeparators(aside);
    if (chosen == restoreOption) {
        const RestoreOutcome outcome = restoreBackup(session, clock, backup);
        if (outcome.result != RestoreResult::Restored) {
            session.close();
            moveBack(aside, path);
            dialogs.notify(outcome.message, kNoticeTitle, MessageIcon::Error);
            return {{}, true};
        }
        dialogs.notify(outcome.message + asideText, kNoticeTitle, MessageIcon::Information);
        return {{}, false};
    }
    const RescueReport report = rescueLibrary(aside, path);
    if (!report.made) {
        moveBack(aside, path);
        dialogs.notify(u"抢救数据失败（磁盘已满或文件夹不可写），未作任何改变"_s, kNoticeTitle,
                       MessageIcon::Error);
        return {{}, true};
    }
    dialogs.notify(rescueSummary(report) + asideText, kNoticeTitle, MessageIcon::Information);
    StartOutcome outcome{session.openLibrary(), false};
    if (outcome.messages.isEmpty()) {
        // A note kept in the file: the window shows it until it is dismissed.
        const QString note = u"本数据库是 "_s + dateTimeText(clock.now())
            + u" 从损坏的文件抢救出来的，请核对数据。\n"_s + rescueSummary(report) + asideText;
        saveRescueNote(session.database(), note);
    }
    return outcome;
}

} // namespace songtao
