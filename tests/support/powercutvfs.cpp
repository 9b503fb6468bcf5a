/*
 * Wraps SQLite's "unix" VFS so that, for files under one watched folder, writes, truncations,
 * syncs and deletions can be recorded in order or made to fail at a chosen call. It also rebuilds
 * the files a power cut could leave from such a record. One process-wide Watch holds the folder,
 * the mode, the events and the fault counter: each start call resets it and turns on one mode, and
 * each stop call reads it and resets it again. Files opened through the shim carry their path, so
 * each call can tell whether it is watched. stateAfterCut replays a recorded prefix over a
 * readFolder snapshot, keeping or dropping unsynced changes as a caller's predicate decides.
 */
#include "support/powercutvfs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace songtao::test {
namespace {

using Event = PowerCutVfs::Event;

// The unit of a torn write in stateAfterCut: each 512-byte sector of an unsynced write survives or
// is lost on its own.
constexpr qint64 kSector = 512;

// Every start and stop call resets this to its defaults, so events, the counter and a chosen fault
// never carry over from one run to the next. count numbers the watched write, truncate and sync
// calls made since injecting began, and hit says whether the nth of them was reached.
struct Watch
{
    QString folder; // canonical, without the final "/"
    bool recording = false;
    QList<Event> events;
    bool injecting = false;
    int nth = 0;
    int count = 0;
    bool hit = false;
    PowerCutVfs::Fault fault = PowerCutVfs::Fault::IoError;
};

// A function-local static, so the state is built on first use and does not depend on static
// initialisation order.
Watch &watch()
{
    static Watch state;
    return state;
}

// Set only by install(), which uses it being non-null to run just once; shimOpen and shimDelete
// forward to it.
sqlite3_vfs *realVfs = nullptr;

// SQLite allocates szOsFile bytes for each open file, and install() sizes that as a ShimFile
// followed by the real VFS's file. base must therefore come first, since SQLite treats the block
// as a sqlite3_file, and real points just past the ShimFile.
struct ShimFile
{
    sqlite3_file base;
    sqlite3_file *real;
    QString *path; // absolute; null for SQLite's nameless temporary files
};

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<ShimFile *>(file)->real;
}

// The path under the watched folder, or nothing when the file is not one.
std::optional<QString> watchedPath(const QString *path)
{
    const Watch &state = watch();
    // While neither mode is on, nothing is watched, so the events and the fault counter stay
    // untouched.
    if (path == nullptr || state.folder.isEmpty() || !(state.recording || state.injecting))
        return std::nullopt;
    // The trailing "/" stops a sibling folder that shares the prefix from matching, as "/tmp/ab"
    // would against "/tmp/a".
    if (!path->startsWith(state.folder + QLatin1Char('/')))
        return std::nullopt;
    return path->mid(state.folder.size() + 1);
}

// The injected fault's code when this call is the chosen one, else OK.
int injected(const std::optional<QString> &path, int ioErrorCode)
{
    Watch &state = watch();
    if (!path || !state.injecting)
        return SQLITE_OK;
    // count advances on every watched write, truncation or sync, whether or not that call fails.
    // With nth 3, the third such call fails and all later ones pass, because count has then gone
    // past nth. An nth of 0 never matches, since count is at least 1 here.
    if (++state.count != state.nth)
        return SQLITE_OK;
    state.hit = true;
    // DiskFull gives SQLITE_FULL whatever the call; IoError gives the call's own I/O error code.
    return state.fault == PowerCutVfs::Fault::DiskFull ? SQLITE_FULL : ioErrorCode;
}

void record(const std::optional<QString> &path, Event event)
{
    Watch &state = watch();
    if (!path || !state.recording)
        return;
    event.path = *path;
    state.events.append(std::move(event));
}

int shimClose(sqlite3_file *file)
{
    auto *shim = reinterpret_cast<ShimFile *>(file);
    // A null pMethods on the real file means its open did not take, so there is nothing to close.
    const int rc = shim->real->pMethods ? shim->real->pMethods->xClose(shim->real) : SQLITE_OK;
    // The path was allocated in shimOpen; setting it to null makes a repeated close delete
    // nothing.
    delete shim->path;
    shim->path = nullptr;
    return rc;
}

// Reads and the calls below pass straight to the real file: they are neither counted for injection
// nor recorded.
int shimRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int shimWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    const auto path = watchedPath(reinterpret_cast<ShimFile *>(file)->path);
    // The fault is returned before the real write, so nothing reaches the file and nothing is
    // recorded.
    if (const int fault = injected(path, SQLITE_IOERR_WRITE))
        return fault;
    const int rc = real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
    // Only successful writes are recorded, with a copy of their bytes, so a replay sees exactly
    // what the real file received.
    if (rc == SQLITE_OK)
        record(path,
               {Event::Write, {}, offset, QByteArray(static_cast<const char *>(buffer), amount)});
    return rc;
}

int shimTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    const auto path = watchedPath(reinterpret_cast<ShimFile *>(file)->path);
    if (const int fault = injected(path, SQLITE_IOERR_TRUNCATE))
        return fault;
    const int rc = real(file)->pMethods->xTruncate(real(file), size);
    if (rc == SQLITE_OK)
        record(path, {Event::Truncate, {}, size, {}});
    return rc;
}

int shimSync(sqlite3_file *file, int flags)
{
    const auto path = watchedPath(reinterpret_cast<ShimFile *>(file)->path);
    if (const int fault = injected(path, SQLITE_IOERR_FSYNC))
        return fault;
    const int rc = real(file)->pMethods->xSync(real(file), flags);
    if (rc == SQLITE_OK)
        record(path, {Event::Sync, {}, 0, {}});
    return rc;
}

int shimFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int shimLock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int shimUnlock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int shimCheckReservedLock(sqlite3_file *file, int *out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int shimFileControl(sqlite3_file *file, int op, void *argument)
{
    return real(file)->pMethods->xFileControl(real(file), op, argument);
}

int shimSectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int shimDeviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Version 1: no shared memory (the library keeps a rollback journal) and no
// memory-mapped pages, so every byte written passes through shimWrite.
const sqlite3_io_methods shimMethods = {
    1,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// SQLite hands in a block of szOsFile bytes, and the real file is laid out right after the
// ShimFile within it.
int shimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *shim = reinterpret_cast<ShimFile *>(file);
    shim->real = reinterpret_cast<sqlite3_file *>(shim + 1);
    shim->path = nullptr;
    // Stays null until the real open succeeds, so a failed open leaves no shim methods behind.
    shim->base.pMethods = nullptr;
    // The real file's block is zeroed before the real VFS fills it.
    std::memset(static_cast<void *>(shim->real), 0, size_t(realVfs->szOsFile));
    const int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // Closed here when the real open failed but had already set its methods.
        if (shim->real->pMethods)
            shim->real->pMethods->xClose(shim->real);
        return rc;
    }
    // Nameless temporary files get no path, so they are never watched.
    if (name != nullptr)
        shim->path = new QString(QString::fromUtf8(name));
    shim->base.pMethods = &shimMethods;
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    const QString path = QString::fromUtf8(name);
    // The watch check runs before the file is gone, and its result is used once the deletion
    // succeeds.
    const auto watched = watchedPath(&path);
    const int rc = realVfs->xDelete(realVfs, name, syncFolder);
    if (rc == SQLITE_OK)
        record(watched, {Event::Delete, {}, syncFolder, {}});
    return rc;
}

// Static, because SQLite keeps the pointer to a registered VFS for the rest of the process.
sqlite3_vfs &shimVfs()
{
    static sqlite3_vfs vfs;
    return vfs;
}

// Canonical, so that it can be compared with the full paths SQLite opens files by. Qt returns an
// empty path for a folder that does not exist, and then watchedPath matches nothing.
QString canonicalFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

void PowerCutVfs::install()
{
    if (realVfs != nullptr)
        return;
    realVfs = sqlite3_vfs_find("unix");
    sqlite3_vfs &vfs = shimVfs();
    // Copying the real VFS keeps all of its other entry points, including pAppData.
    vfs = *realVfs; // every call but these goes straight to the real one
    // Room for the shim header plus the real file, laid out as shimOpen expects.
    vfs.szOsFile = int(sizeof(ShimFile)) + realVfs->szOsFile;
    vfs.zName = "powercut";
    vfs.pNext = nullptr;
    vfs.xOpen = shimOpen;
    vfs.xDelete = shimDelete;
    // The second argument, 1, makes the shim the default VFS, so a connection opened without
    // naming one goes through it.
    sqlite3_vfs_register(&vfs, 1);
}

void PowerCutVfs::startRecording(const QString &folder)
{
    Watch &state = watch();
    // Resetting discards any earlier events, counter or injection settings.
    state = {};
    state.folder = canonicalFolder(folder);
    state.recording = true;
}

QList<PowerCutVfs::Event> PowerCutVfs::stopRecording()
{
    Watch &state = watch();
    // The events are moved out before the reset wipes them.
    QList<Event> events = std::move(state.events);
    state = {};
    return events;
}

void PowerCutVfs::startInjecting(const QString &folder, int nth, Fault fault)
{
    Watch &state = watch();
    state = {};
    state.folder = canonicalFolder(folder);
    state.injecting = true;
    state.nth = nth;
    state.fault = fault;
}

int PowerCutVfs::stopInjecting(bool *hit)
{
    Watch &state = watch();
    // The counter and hit flag are read before the reset clears them.
    const int count = state.count;
    if (hit)
        *hit = state.hit;
    state = {};
    return count;
}

// Walks subfolders and includes hidden files. A file that cannot be opened is silently left out.
FolderFiles readFolder(const QString &folder)
{
    FolderFiles files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(root.relativeFilePath(path), file.readAll());
    }
    return files;
}

// Creates missing subfolders and overwrites each listed file; files in the folder that are not in
// the map are left as they are. It stops at the first failure, so earlier files may already have
// been written.
bool writeFolder(const QString &folder, const FolderFiles &files)
{
    const QDir root(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root.filePath(it.key());
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

FolderFiles stateAfterCut(const FolderFiles &before, const QList<Event> &events, int cut,
                          const Survives &survives)
{
    // Looks only at events after index and before the cut, because a sync after the cut never
    // happened.
    const auto syncedLater = [&](int index, const auto &covers) {
        for (int j = index + 1; j < cut; ++j)
            if (events[j].kind == Event::Sync && covers(events[j].path))
                return true;
        return false;
    };
    // Replay starts from the snapshot taken before recording.
    FolderFiles files = before;
    QSet<QString> frozen; // a deletion that did not reach the disk
    for (int i = 0; i < cut; ++i) {
        const Event &event = events[i];
        if (frozen.contains(event.path))
            continue;
        const auto sameFile = [&](const QString &path) {
            return path == event.path;
        };
        switch (event.kind) {
        // A sync changes no bytes itself; it only makes earlier changes durable through
        // syncedLater.
        case Event::Sync:
            break;
        case Event::Write: {
            // A write that was synced later keeps every sector. Otherwise survives is asked about
            // each sector, with this event's index and the sector number.
            const bool durable = syncedLater(i, sameFile);
            const qint64 end = event.offset + event.bytes.size();
            // A 600-byte write at offset 1000 ends at 1600 and spans sectors 1, 2 and 3, copying
            // bytes 1000–1023, 1024–1535 and 1536–1599 in turn.
            for (qint64 sector = event.offset / kSector; sector * kSector < end; ++sector) {
                if (!durable && !survives(i, sector))
                    continue;
                const qint64 from = std::max(event.offset, sector * kSector);
                const qint64 to = std::min(end, (sector + 1) * kSector);
                // The entry is created only when a sector survives, so a new file whose writes are
                // all lost does not appear.
                QByteArray &file = files[event.path];
                // A surviving sector past the current end grows the file, with zeros filling any
                // gap below it. For example, if only the piece at 1000–1023 lands on an empty
                // file, bytes 0–999 are zero.
                if (file.size() < to)
                    file.resize(to, '\0');
                std::memcpy(file.data() + from, event.bytes.constData() + (from - event.offset),
                            size_t(to - from));
            }
            break;
        }
        case Event::Truncate:
            // Truncations and deletions are asked about with sector -1. A larger size grows the
            // file with zeros, and a file that was absent is created.
            if (syncedLater(i, sameFile) || survives(i, -1))
                files[event.path].resize(event.offset, '\0');
            break;
        case Event::Delete: {
            const QString folder = QFileInfo(event.path).path();
            // A deletion made with syncFolder set is durable at once. Otherwise, a later sync of
            // any file in the same folder makes it durable.
            const bool durable = event.offset != 0 || syncedLater(i, [&](const QString &path) {
                                     return QFileInfo(path).path() == folder;
                                 });
            if (durable || survives(i, -1))
                files.remove(event.path);
            else
                frozen.insert(event.path);
            break;
        }
        }
    }
    return files;
}

} // namespace songtao::test
