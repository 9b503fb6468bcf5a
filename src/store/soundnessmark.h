#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace songtao {

// What the file looks like from outside: a copy over it, a restore, a
// truncation or a write by any program changes at least one of these.
struct FileIdentity
{
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // ctime: no tool can set it back
    qint64 changeCounter = 0; // SQLite's file change counter in the header

    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file `connection` has open as its main database at
// `path`, taken without a descriptor of our own: closing one would drop
// every lock this process holds on the file (POSIX record locks belong to
// the process, not the descriptor), another connection's write lock
// included. Nothing when `path` no longer names that file.
std::optional<FileIdentity> fileIdentity(sqlite3 *connection, const QString &path);

// Remembers, outside the library's folder, that the library file was found
// sound by SQLite's whole-file check and has since changed only by our own
// commits. That check reads every page (about a second for a million
// books); an opening of the file exactly as it was last left by us skips it.
// A mark lasts a day from its whole-file check, so each day's first opening
// checks the file in full whatever happened to it in between.
class SoundnessMark
{
public:
    static constexpr qint64 kLifetimeSeconds = 24 * 60 * 60;

    explicit SoundnessMark(const QString &databasePath);

    // Where the marks are kept: the user's cache by default; tests point it
    // at a folder of their own. An empty folder turns marks off.
    static void setFolder(const QString &folder);
    static QString folder();

    // The file as it is now is the file last marked, within the lifetime.
    bool vouches(const FileIdentity &now) const;
    // After a whole-file check found `checked` sound.
    void recordChecked(const FileIdentity &checked) const;
    // After our own commits on a file that was vouched for or checked:
    // the new identity, the lifetime still counted from the last check.
    void recordKept(const FileIdentity &kept) const;
    void forget() const;

private:
    struct Mark
    {
        FileIdentity identity;
        qint64 checkedAt = 0; // seconds since the epoch
    };
    std::optional<Mark> read() const;
    void write(const Mark &mark) const;

    QString m_path; // empty when marks are off
};

} // namespace songtao
