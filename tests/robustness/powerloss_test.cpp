// Power cuts and failing disks in the middle of the operations that write:
// a test VFS records every write and sync an operation makes, then the
// states a power cut could leave are rebuilt and opened; the same
// operations also run with each write or sync failing in turn.
#include "circulation/circulation.h"
#include "maintenance/backups.h"
#include "maintenance/clearing.h"
#include "maintenance/restore.h"
#include "session/session.h"
#include "store/database.h"
#include "store/recordset.h"
#include "support/powercutvfs.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "support/transferfixture.h"
#include "transfer/bookimport.h"

#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <random>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::FolderFiles;
using test::PowerCutVfs;

namespace {

const QString kDatabaseName = u"数据库.sdb"_s;

// Every table of the file with all its rows, for before/after comparisons.
QStringList contents(Database &database)
{
    QStringList dump;
    const std::optional<QStringList> tables = database.tableNames();
    if (!tables)
        return {u"unreadable"_s};
    for (const QString &table : *tables) {
        dump << u"table "_s + table;
        RecordSet rows(database);
        if (!rows.query(u"select * from \""_s + table + u'"'))
            return {u"unreadable "_s + table};
        while (rows.step()) {
            QStringList row;
            for (int c = 0; c < rows.columnNames().size(); ++c)
                row << rows.readColumn(c);
            dump << row.join(u'|');
        }
    }
    return dump;
}

// A library file as a power cut left it: opened as the program opens it
// (a journal left behind is rolled back), checked whole, and read.
struct Opened
{
    bool opened = false;
    QStringList problems;
    QStringList contents;
};

Opened openAndRead(const QString &path)
{
    Opened result;
    Database database;
    result.opened = database.open(path, false);
    if (!result.opened)
        return result;
    result.problems = database.integrityProblems();
    result.contents = contents(database);
    return result;
}

using Run = std::function<bool(Session &, test::ScriptedDialogs &, const Clock &)>;

struct Operation
{
    QString name;
    Run run; // true when the operation reports success
    bool tellsFailure = true; // shows a message when it fails
};

class PowerLoss : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PowerCutVfs::install(); }

    void SetUp() override
    {
        // A small library: 40 books over several pages, three readers, one
        // loan; a workbook of 30 books to import, kept outside it.
        Session session(seed.path());
        ASSERT_EQ(session.openLibrary(), QStringList());
        Database &database = session.database();
        ASSERT_TRUE(database.beginTransaction());
        for (int i = 1; i <= 40; ++i)
            ASSERT_TRUE(
                database.execute(u"insert into 图书数据 (图书编号, 书名) values(?, ?)"_s,
                                 {u"B%1"_s.arg(i), u"书名"_s + QString(60, QChar(u'甲' + i))}));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(database.execute(u"insert into 读者数据 values(?,?,?,?,?,?)"_s,
                                         {u"一班"_s, u"读者"_s + QString::number(i),
                                          u"R%1"_s.arg(i), u"0"_s, u"0"_s, u"0"_s}));
        ASSERT_TRUE(database.execute(
            u"update 读者数据 set 图书编号串='B1|', 日期编号串='2016年3月20日|', 书名串='书|' where 借书证号='R1'"_s));
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('B1','R1')"_s));
        ASSERT_TRUE(database.execute(
            u"insert into 借阅报表 values('2016','B1','书','一班 读者1','2016年3月20日','')"_s));
        ASSERT_TRUE(database.commitTransaction());
        session.close();
        seedFiles = test::readFolder(seed.path());
        Opened before = openAndRead(seed.filePath(kDatabaseName));
        ASSERT_TRUE(before.opened);
        beforeContents = before.contents;

        QList<QStringList> rows;
        for (int i = 1; i <= 30; ++i)
            rows << QStringList{u"新书"_s + QString::number(i), u"N%1"_s.arg(i)};
        test::writeWorkbook(inputs.filePath(u"books.xls"_s), u"Sheet1"_s,
                            {u"书名"_s, u"图书编号"_s}, rows);
    }

    // A copy of the seed library in a fresh folder.
    std::unique_ptr<QTemporaryDir> freshLibrary()
    {
        auto folder = std::make_unique<QTemporaryDir>();
        EXPECT_TRUE(test::writeFolder(folder->path(), seedFiles));
        return folder;
    }

    QList<Operation> operations()
    {
        const QString workbook = inputs.filePath(u"books.xls"_s);
        return {
            {u"lending"_s,
             [](Session &session, test::ScriptedDialogs &dialogs, const Clock &now) {
                 KeptCirculationView view;
                 Circulation circulation(session.database(), dialogs, now, view);
                 circulation.lend(u"R2"_s, u"B2"_s);
                 return circulation.lastOutcome() == CirculationOutcome::Done;
             }},
            {u"return"_s,
             [](Session &session, test::ScriptedDialogs &dialogs, const Clock &now) {
                 KeptCirculationView view;
                 Circulation circulation(session.database(), dialogs, now, view);
                 return circulation.returnFrom(u"R1"_s, u"B1"_s) == CirculationOutcome::Done;
             }},
            {u"book import"_s,
             [workbook](Session &session, test::ScriptedDialogs &dialogs, const Clock &now) {
                 test::RecordingStatus status;
                 return importBooks(session, dialogs, now, workbook, status).result
                     == ImportResult::Imported;
             }},
            {u"backup"_s,
             [](Session &session, test::ScriptedDialogs &, const Clock &now) {
                 return backupDatabase(session, now);
             },
             false},
            {u"clearing"_s,
             [](Session &session, test::ScriptedDialogs &dialogs, const Clock &now) {
                 dialogs.answerConfirmations({true, true, true});
                 return clearTable(ClearTarget::Books, session, dialogs, now);
             }},
        };
    }

    QTemporaryDir seed;
    QTemporaryDir inputs;
    FolderFiles seedFiles;
    QStringList beforeContents;
    ManualClock clock{QDateTime(QDate(2016, 3, 21), QTime(15, 40, 6))};
};

// Every backup a power cut leaves under a backup's name opens whole and
// holds the library as it was.
void expectBackupsWhole(const QString &folder, const QStringList &library, const QString &where)
{
    for (const QString &backup : listBackups(folder)) {
        const Opened copy = openAndRead(backup);
        EXPECT_TRUE(copy.opened && copy.problems.isEmpty()) << where.toStdString();
        EXPECT_EQ(copy.contents, library) << where.toStdString();
    }
}

TEST_F(PowerLoss, EveryCutLeavesTheStateBeforeOrAfterAndWholeBackups)
{
    for (const Operation &operation : operations()) {
        // The operation once, recorded.
        const auto work = freshLibrary();
        QList<PowerCutVfs::Event> events;
        QStringList afterContents;
        {
            Session session(work->path());
            ASSERT_EQ(session.openLibrary(), QStringList());
            test::ScriptedDialogs dialogs;
            PowerCutVfs::startRecording(work->path());
            const bool done = operation.run(session, dialogs, clock);
            events = PowerCutVfs::stopRecording();
            ASSERT_TRUE(done) << operation.name.toStdString();
            afterContents = contents(session.database());
        }
        const bool isBackup = operation.name == u"backup"_s;
        ASSERT_EQ(afterContents == beforeContents, isBackup) << operation.name.toStdString();
        // A backup's copy gets its name (a rename, which SQLite does not see)
        // after the operation's last call: every file written besides the
        // library and its journal must be synced after its last write, or a
        // cut after the rename could leave a named backup that is not whole.
        QHash<QString, bool> syncedSinceWrite;
        for (const PowerCutVfs::Event &event : std::as_const(events)) {
            if (event.kind == PowerCutVfs::Event::Write)
                syncedSinceWrite[event.path] = false;
            else if (event.kind == PowerCutVfs::Event::Sync)
                syncedSinceWrite[event.path] = true;
            else if (event.kind == PowerCutVfs::Event::Delete)
                syncedSinceWrite.remove(event.path);
        }
        for (auto file = syncedSinceWrite.cbegin(); file != syncedSinceWrite.cend(); ++file)
            EXPECT_TRUE(file.value() || file.key().endsWith(u"-journal"_s))
                << operation.name.toStdString() << ": " << file.key().toStdString();
        const bool copies = std::any_of(events.cbegin(), events.cend(), [](const auto &event) {
            return event.path.endsWith(u".tmp"_s);
        });
        // Lendings and returns make no backup; the others make one first.
        const bool makesBackup = operation.name != u"lending"_s && operation.name != u"return"_s;
        EXPECT_EQ(copies, makesBackup) << operation.name.toStdString();

        // Each prefix of the events, with none, all, and random sets of
        // the unsynced sectors reaching the disk.
        int cuts = 0;
        for (int cut = 0; cut <= events.size(); ++cut) {
            for (int variant = 0; variant < 5; ++variant) {
                std::mt19937 random(quint32(cut * 7919 + variant));
                const test::Survives survives = [&](int, qint64) {
                    return variant == 0 ? false : variant == 1 ? true : (random() & 1) != 0;
                };
                const FolderFiles state = test::stateAfterCut(seedFiles, events, cut, survives);
                QTemporaryDir cutFolder;
                ASSERT_TRUE(test::writeFolder(cutFolder.path(), state));
                const QString where = operation.name + u", cut after event "_s
                    + QString::number(cut) + u", variant "_s + QString::number(variant);
                const Opened library = openAndRead(cutFolder.filePath(kDatabaseName));
                ASSERT_TRUE(library.opened) << where.toStdString();
                EXPECT_EQ(library.problems, QStringList()) << where.toStdString();
                // A backup only reads the library; the others leave it as it
                // was or as they made it, never anything between.
                EXPECT_TRUE(library.contents == beforeContents
                            || (!isBackup && library.contents == afterContents))
                    << where.toStdString();
                expectBackupsWhole(cutFolder.path(), beforeContents, where);
                ++cuts;
            }
        }
        std::cout << operation.name.toStdString() << ": " << events.size() << " events, " << cuts
                  << " power cuts checked\n";
    }
}

// A restore copies the backup into a hidden file through SQLite, which the
// shim records, and then renames that file (twice: to its staging name, then
// over the library), which it does not see: SQLite never renames. So the replay proves what every
// cut before the rename leaves (the library untouched, the copy in the making beside it), and that
// the copy is whole on the disk from its last sync on, which is what the rename needs. It cannot
// prove the rename itself atomic or durable: that rests on the file system's rename and the
// folder's sync. The state after the renames is modelled as the copy taking the library's name with
// only its synced writes.
TEST_F(PowerLoss, ARestoreCutAtAnyPointLeavesTheLibraryBeforeOrTheBackupRestored)
{
    const auto work = freshLibrary();
    QStringList lentContents;
    QString backup;
    FolderFiles start;
    QList<PowerCutVfs::Event> events;
    {
        Session session(work->path());
        ASSERT_EQ(session.openLibrary(), QStringList());
        backup = makeBackup(session, clock);
        ASSERT_FALSE(backup.isEmpty());
        test::ScriptedDialogs dialogs;
        KeptCirculationView view;
        Circulation circulation(session.database(), dialogs, clock, view);
        circulation.lend(u"R2"_s, u"B2"_s);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        lentContents = contents(session.database());
        ASSERT_NE(lentContents, beforeContents);
        start = test::readFolder(work->path());

        clock.advanceSeconds(3600);
        PowerCutVfs::startRecording(work->path());
        const RestoreOutcome outcome = restoreBackup(session, clock, backup);
        events = PowerCutVfs::stopRecording();
        ASSERT_EQ(outcome.result, RestoreResult::Restored) << outcome.message.toStdString();
        ASSERT_EQ(contents(session.database()), beforeContents);
    }

    // The library is only read before the rename; a write under its name
    // would be replayed onto the old file, and the model above be wrong.
    QHash<QString, bool> syncedSinceWrite;
    QString stage;
    for (const PowerCutVfs::Event &event : std::as_const(events)) {
        ASSERT_FALSE(event.path == kDatabaseName && event.kind != PowerCutVfs::Event::Sync);
        if (event.kind == PowerCutVfs::Event::Write)
            syncedSinceWrite[event.path] = false;
        else if (event.kind == PowerCutVfs::Event::Sync)
            syncedSinceWrite[event.path] = true;
        else if (event.kind == PowerCutVfs::Event::Delete)
            syncedSinceWrite.remove(event.path);
        // The copy is written under a temporary name of its own.
        if (event.path.contains(u"数据库.sdb.restore-"_s) && event.path.endsWith(u".tmp"_s))
            stage = event.path;
    }
    ASSERT_FALSE(stage.isEmpty());
    // The copy to be renamed and the safety backup's copy are both synced
    // after their last write.
    for (auto file = syncedSinceWrite.cbegin(); file != syncedSinceWrite.cend(); ++file)
        EXPECT_TRUE(file.value() || file.key().endsWith(u"-journal"_s)) << file.key().toStdString();

    int cuts = 0;
    for (int cut = 0; cut <= events.size(); ++cut) {
        for (int variant = 0; variant < 5; ++variant) {
            std::mt19937 random(quint32(cut * 7919 + variant));
            const test::Survives survives = [&](int, qint64) {
                return variant == 0 ? false : variant == 1 ? true : (random() & 1) != 0;
            };
            const FolderFiles state = test::stateAfterCut(start, events, cut, survives);
            const QString where = u"cut after event %1, variant %2"_s.arg(cut).arg(variant);
            QTemporaryDir cutFolder;
            ASSERT_TRUE(test::writeFolder(cutFolder.path(), state));
            const Opened library = openAndRead(cutFolder.filePath(kDatabaseName));
            ASSERT_TRUE(library.opened) << where.toStdString();
            EXPECT_EQ(library.problems, QStringList()) << where.toStdString();
            EXPECT_EQ(library.contents, lentContents) << where.toStdString();
            // The backup restored from is only read, and stays whole.
            const Opened source = openAndRead(cutFolder.filePath(QFileInfo(backup).fileName()));
            EXPECT_TRUE(source.opened && source.problems.isEmpty()) << where.toStdString();
            EXPECT_EQ(source.contents, beforeContents) << where.toStdString();
            ++cuts;
        }
    }
    // The rename done: the copy, as its synced writes left it, is the library.
    const FolderFiles renamed =
        test::stateAfterCut(start, events, int(events.size()), [](int, qint64) { return false; });
    ASSERT_TRUE(renamed.contains(stage));
    QTemporaryDir renamedFolder;
    FolderFiles swapped = renamed;
    swapped[kDatabaseName] = renamed.value(stage);
    swapped.remove(stage);
    ASSERT_TRUE(test::writeFolder(renamedFolder.path(), swapped));
    const Opened restored = openAndRead(renamedFolder.filePath(kDatabaseName));
    ASSERT_TRUE(restored.opened);
    EXPECT_EQ(restored.problems, QStringList());
    EXPECT_EQ(restored.contents, beforeContents);
    std::cout << "restore: " << events.size() << " events, " << cuts + 1 << " power cuts checked\n";
}

// The replay is no formality: a lending written without syncs (as SQLite
// writes with synchronous=OFF) leaves states that are damaged or hold
// half of it.
TEST_F(PowerLoss, CutsOfWritesWithoutSyncsAreSeenToBreakTheFile)
{
    const auto work = freshLibrary();
    QList<PowerCutVfs::Event> events;
    QStringList afterContents;
    {
        Session session(work->path());
        ASSERT_EQ(session.openLibrary(), QStringList());
        ASSERT_TRUE(session.database().execute(u"PRAGMA synchronous = OFF"_s));
        test::ScriptedDialogs dialogs;
        KeptCirculationView view;
        Circulation circulation(session.database(), dialogs, clock, view);
        PowerCutVfs::startRecording(work->path());
        circulation.lend(u"R2"_s, u"B2"_s);
        events = PowerCutVfs::stopRecording();
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        afterContents = contents(session.database());
    }
    int broken = 0;
    for (int cut = 0; cut <= events.size(); ++cut) {
        for (int variant = 0; variant < 5; ++variant) {
            std::mt19937 random(quint32(cut * 7919 + variant));
            const FolderFiles state = test::stateAfterCut(seedFiles, events, cut, [&](int, qint64) {
                return variant == 1 || (variant > 1 && (random() & 1) != 0);
            });
            QTemporaryDir cutFolder;
            ASSERT_TRUE(test::writeFolder(cutFolder.path(), state));
            const Opened library = openAndRead(cutFolder.filePath(kDatabaseName));
            broken += !library.opened || !library.problems.isEmpty()
                || (library.contents != beforeContents && library.contents != afterContents);
        }
    }
    EXPECT_GT(broken, 0);
    std::cout << "lending without syncs: " << broken << " of " << (events.size() + 1) * 5
              << " cut states damaged or half done\n";
}

TEST_F(PowerLoss, EachFailingWriteOrSyncIsRolledBackWithItsMessage)
{
    for (const Operation &operation : operations()) {
        // How many writes and syncs the operation makes when nothing fails.
        int calls = 0;
        {
            const auto work = freshLibrary();
            Session session(work->path());
            ASSERT_EQ(session.openLibrary(), QStringList());
            test::ScriptedDialogs dialogs;
            PowerCutVfs::startInjecting(work->path(), 0, PowerCutVfs::Fault::IoError);
            ASSERT_TRUE(operation.run(session, dialogs, clock));
            calls = PowerCutVfs::stopInjecting(nullptr);
        }
        ASSERT_GT(calls, 0) << operation.name.toStdString();
        // Every call while the counts stay small; evenly spread ones beyond.
        const int step = std::max(1, calls / 40);
        int faults = 0;
        for (int nth = 1; nth <= calls; nth += (nth == calls - 1 ? 1 : step)) {
            for (const PowerCutVfs::Fault fault :
                 {PowerCutVfs::Fault::IoError, PowerCutVfs::Fault::DiskFull}) {
                const QString where = operation.name + u", call "_s + QString::number(nth)
                    + (fault == PowerCutVfs::Fault::DiskFull ? u" (disk full)"_s : u" (I/O)"_s);
                const auto work = freshLibrary();
                test::ScriptedDialogs dialogs;
                bool done = false, hit = false;
                {
                    Session session(work->path());
                    ASSERT_EQ(session.openLibrary(), QStringList());
                    PowerCutVfs::startInjecting(work->path(), nth, fault);
                    done = operation.run(session, dialogs, clock);
                    PowerCutVfs::stopInjecting(&hit);
                    EXPECT_FALSE(session.database().inTransaction()) << where.toStdString();
                }
                ASSERT_TRUE(hit) << where.toStdString();
                EXPECT_FALSE(done) << where.toStdString();
                if (operation.tellsFailure) {
                    EXPECT_FALSE(dialogs.noticeTexts().isEmpty()) << where.toStdString();
                }
                const Opened library = openAndRead(work->filePath(kDatabaseName));
                ASSERT_TRUE(library.opened) << where.toStdString();
                EXPECT_EQ(library.problems, QStringList()) << where.toStdString();
                EXPECT_EQ(library.contents, beforeContents) << where.toStdString();
                if (operation.name == u"backup"_s) {
                    EXPECT_EQ(listBackups(work->path()), QStringList()) << where.toStdString();
                }
                expectBackupsWhole(work->path(), beforeContents, where);
                ++faults;
            }
        }
        std::cout << operation.name.toStdString() << ": " << calls << " writes and syncs, "
                  << faults << " faults injected\n";
    }
}

} // namespace

namespace {

// A restore whose Nth write or sync fails leaves the library as it was,
// says why, and leaves no backup that does not open whole.
TEST_F(PowerLoss, ARestoreWithAFailingWriteOrSyncLeavesTheLibraryAsItWas)
{
    // The backup to restore holds the seed; the library has one lending more.
    const auto prepared = [this](QTemporaryDir &folder, QString &backup) {
        Session session(folder.path());
        EXPECT_EQ(session.openLibrary(), QStringList());
        backup = makeBackup(session, clock);
        test::ScriptedDialogs dialogs;
        KeptCirculationView view;
        Circulation(session.database(), dialogs, clock, view).lend(u"R2"_s, u"B2"_s);
        return contents(session.database());
    };
    int calls = 0;
    QStringList lentContents;
    {
        const auto work = freshLibrary();
        QString backup;
        lentContents = prepared(*work, backup);
        ASSERT_NE(lentContents, beforeContents);
        Session session(work->path());
        ASSERT_EQ(session.openLibrary(), QStringList());
        clock.advanceSeconds(3600);
        PowerCutVfs::startInjecting(work->path(), 0, PowerCutVfs::Fault::IoError);
        ASSERT_EQ(restoreBackup(session, clock, backup).result, RestoreResult::Restored);
        calls = PowerCutVfs::stopInjecting(nullptr);
    }
    ASSERT_GT(calls, 0);
    int faults = 0;
    for (int nth = 1; nth <= calls; ++nth) {
        for (const PowerCutVfs::Fault fault :
             {PowerCutVfs::Fault::IoError, PowerCutVfs::Fault::DiskFull}) {
            const std::string where = "restore, call " + std::to_string(nth)
                + (fault == PowerCutVfs::Fault::DiskFull ? " (disk full)" : " (I/O)");
            const auto work = freshLibrary();
            QString backup;
            // Each on its own day's clock: the lending's date may differ.
            const QStringList lent = prepared(*work, backup);
            ASSERT_NE(lent, beforeContents) << where;
            bool hit = false;
            RestoreOutcome outcome;
            {
                Session session(work->path());
                ASSERT_EQ(session.openLibrary(), QStringList());
                clock.advanceSeconds(3600);
                PowerCutVfs::startInjecting(work->path(), nth, fault);
                outcome = restoreBackup(session, clock, backup);
                PowerCutVfs::stopInjecting(&hit);
            }
            ASSERT_TRUE(hit) << where;
            EXPECT_NE(outcome.result, RestoreResult::Restored) << where;
            EXPECT_FALSE(outcome.message.isEmpty()) << where;
            const Opened library = openAndRead(work->filePath(kDatabaseName));
            ASSERT_TRUE(library.opened) << where;
            EXPECT_EQ(library.problems, QStringList()) << where;
            EXPECT_EQ(library.contents, lent) << where;
            for (const QString &named : listBackups(work->path())) {
                const Opened copy = openAndRead(named);
                EXPECT_TRUE(copy.opened && copy.problems.isEmpty()) << where;
                EXPECT_TRUE(copy.contents == beforeContents || copy.contents == lent) << where;
            }
            ++faults;
        }
    }
    std::cout << "restore: " << calls << " writes and syncs, " << faults << " faults injected\n";
}

} // namespace
