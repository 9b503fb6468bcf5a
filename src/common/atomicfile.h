#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace songtao {

// Replaces the file at `path` with `bytes` so that, even after a crash or
// power cut, the file holds either all of the old content or all of the new.
// Fails (and leaves the old file untouched, with no temporary file behind)
// when the folder is missing or cannot be written, the disk is full, or
// `path` names a folder. A target that is a symbolic link has the file it
// points to replaced, the link stays.
bool writeFileAtomically(const QString &path, QByteArrayView bytes);

// Gives a finished file (already synced, in the same folder) the name
// `target`, which must not exist yet: an existing file is never replaced.
// The folder is synced afterwards, so the new name survives a power cut.
// False (and `finished` left as it is) when the name is taken or the move
// fails.
bool placeNewFile(const QString &finished, const QString &target);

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
    bool open(const QString &path);
    // Appends `chunk`; false (and cancelled) when not open or not all of it
    // could be written.
    bool write(QByteArrayView chunk);
    // Puts the new content in place and makes it durable. False when not
    // open, or when a step fails; the old file is then as it was, except in
    // the one case the folder itself cannot be synced after the rename: the
    // new content is then in place but not known to survive a power cut.
    bool commit();
    // Drops what was written; the old file stays as it was.
    void cancel();

    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QByteArray m_target;
    QByteArray m_temporary;
};

} // namespace songtao
