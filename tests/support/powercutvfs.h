#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace songtao::test {

// A test-only SQLite VFS over the default "unix" one. While recording, it
// keeps every write, truncation, sync and deletion of the named files under
// one folder, in order, so that the states a power cut could leave can be
// rebuilt afterwards. It can also make the Nth write, truncation or sync
// fail, as a failing disk or a full one would.
//
// install() makes it SQLite's default VFS for the rest of the process;
// while neither recording nor injecting, it only passes every call on.
class PowerCutVfs
{
public:
    struct Event
    {
        enum Kind { Write, Truncate, Sync, Delete };
        Kind kind = Write;
        QString path; // relative to the recorded folder
        qint64 offset = 0; // Write: where; Truncate: the new size
        QByteArray bytes; // Write only
    };

    enum class Fault { IoError, DiskFull };

    static void install();

    // Records the I/O of files under `folder` until stopRecording().
    static void startRecording(const QString &folder);
    static QList<Event> stopRecording();

    // Makes the `nth` (from 1) write, truncation or sync of a file under
    // `folder` fail with `fault`; every other call goes through. Returns how
    // many such calls were made (and whether the fault was hit) at
    // stopInjecting().
    static void startInjecting(const QString &folder, int nth, Fault fault);
    static int stopInjecting(bool *hit);
};

// The files of a folder, by path relative to it.
using FolderFiles = QHash<QString, QByteArray>;
FolderFiles readFolder(const QString &folder);
bool writeFolder(const QString &folder, const FolderFiles &files);

// Which of the unsynced changes reached the disk: asked once per sector of
// each pending write, and once per pending truncation or deletion.
using Survives = std::function<bool(int event, qint64 sector)>;

// The files a power cut leaves after the first `cut` events of `events`,
// which ran on `before`: every change followed by a sync of its file (a
// deletion: of any file in its folder) in that prefix is there; of the
// others, each 512-byte sector (each truncation, each deletion) is there
// only when `survives` says so. A deletion that did not survive also keeps
// everything later done under that name from appearing.
FolderFiles stateAfterCut(const FolderFiles &before, const QList<PowerCutVfs::Event> &events,
                          int cut, const Survives &survives);

} // namespace songtao::test
