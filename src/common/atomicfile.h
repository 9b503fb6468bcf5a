#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace songtao {

// Who may read a file this program makes. Shared: a new file gets what any
// new file gets (0666 less the umask) and a replaced one keeps its
// permissions; the user's exports. Private: the owner alone (0600), even
// when the file replaced had more; the library, its backups and the
// password file, which other users of the computer have no business reading.
enum class FileAccess { Shared, Private };

// Replaces the file at `path` with `bytes` so that, even after a crash or
// power cut, the file holds either all of the old content or all of the new.
// Fails (and leaves the old file untouched, with no temporary file behind)
// when the folder is missing or cannot be written, the disk is full, or
// `path` names a folder. A target that is a symbolic link has the file it
// points to replaced, the link stays.
bool writeFileAtomically(const QString &path, QByteArrayView bytes);
bool writeFileAtomically(const QString &path, QByteArrayView bytes, FileAccess access);

// Gives a finished file (already synced, in the same folder) the name
// `target`, which must not exist yet: an existing file is never replaced.
// The folder is synced afterwards, so the new name survives a power cut.
// False (and `finished` left as it is) when the name is taken (then
// `nameTaken`, when given, is set) or the move fails.
bool placeNewFile(const QString &finished, const QString &target, bool *nameTaken = nullptr);

// A name source for a file that must never replace another: called for a
// first name, then again each time the name it gave was found taken (by
// another program at the same moment, say).
using NewNames = std::function<QString()>;

// placeNewFile under the first free name of `names`; the name given, or the
// empty text when a move failed for another reason (`finished` then stays).
QString placeUnderNewName(const QString &finished, const NewNames &names);

// A new hidden temporary file beside `target`, made empty with the access
// asked for and held (an open-file lock) for as long as this object lives:
// removeAbandonedTemporaries, run by another program at the same moment,
// never takes it for the leftover of a program that was killed. The file
// itself stays when the object goes; remove() deletes it.
class HeldTemporary
{
public:
    HeldTemporary(const QString &target, FileAccess access);
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary &) = delete;
    HeldTemporary &operator=(const HeldTemporary &) = delete;

    bool isValid() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // Deletes the file and a journal SQLite left beside it.
    void remove();

private:
    int m_fd = -1;
    QString m_path;
};

// Deletes the hidden temporaries in `folder` matching `nameFilters` (the
// ".tmp" files this program's writers make, and SQLite's "-journal", "-wal"
// and "-shm" beside them) that no running program holds: what a program killed half-way
// through a copy left behind. The paths deleted.
QStringList removeAbandonedTemporaries(const QString &folder, const QStringList &nameFilters);

// Gives a finished file (already synced, in the same folder) the name
// `target`, replacing the file of that name in one rename: after a crash
// the name holds the old file or the new one, each whole. The folder is
// synced afterwards. False (and both files left as they were) when the
// rename fails or `target` is a folder.
bool replaceWithFile(const QString &finished, const QString &target);

// The same, for content too large to hold in memory at once (a copy of the
// database made in chunks):
//
//     AtomicFileWriter out;
//     if (!out.open(path)) ...
//     while (...) if (!out.write(chunk)) return false;   // cancelled already
//     return out.commit();
//
// Nothing is visible at `path` until commit() succeeds. A failed write
// cancels at once; a writer destroyed before commit() cancels.
class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Starts a new temporary file beside `path`; false when it cannot be
    // made. A writer that is already open is cancelled first.
    bool open(const QString &path, FileAccess access = FileAccess::Shared);
    // Appends `chunk`; false (and cancelled) when not open or not all of it
    // could be written.
    bool write(QByteArrayView chunk);
    // Puts the new content in place and makes it durable. False when not
    // open, or when a step fails; the old file is then as it was, except in
    // the one case the folder itself cannot be synced after the rename: the
    // new content is then in place but not known to survive a power cut.
    bool commit();
    // The same, but the content never replaces a file: it takes the first
    // free name of `names` (the path given to open() plays no part but the
    // folder). The name given, or the empty text (and cancelled).
    QString commitUnderNewName(const NewNames &names);
    // Drops what was written; the old file stays as it was.
    void cancel();

    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QByteArray m_target;
    QByteArray m_temporary;
};

} // namespace songtao
