/*
 * Decides whether an output path falls on one of the library's files, giving the refusal text if
 * so and the empty text otherwise. A path directly in the data folder is judged by its name alone
 * through kindOfName. Any other existing path with two or more hard links is compared by device
 * and inode with each library-named file in the folder. refusalText words the answer by kind, so
 * one check serves the database, its journals and its backups.
 */
#include "session/libraryfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

enum class LibraryFile { None, Database, Backup };

LibraryFile kindOfName(const QString &name, const QString &databaseFileName)
{
    // The database test comes before the backup test: with "数据库.sdb", both it and "数据库.sdb-wal"
    // are Database.
    if (name == databaseFileName || name.startsWith(databaseFileName + u'-'))
        return LibraryFile::Database;
    const QString stem = QFileInfo(databaseFileName).completeBaseName();
    // With the stem "数据库", "数据库2.sdb" is a Backup, while "数据库.txt" starts with the stem but is
    // None.
    const bool backupLike = name.startsWith(stem) || name.startsWith(u"已损坏的"_s + stem);
    if (backupLike && (name.endsWith(u".sdb"_s) || name.contains(u".sdb-"_s)))
        return LibraryFile::Backup;
    return LibraryFile::None;
}

bool sameFile(const struct stat &a, const QString &path)
{
    struct stat b = {};
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

QString refusalText(LibraryFile kind, const QString &path)
{
    if (kind == LibraryFile::Database)
        return u"不能写到图书馆的数据文件上，请另选文件："_s + path;
    return u"不能写到图书馆的备份文件上，请另选文件："_s + path;
}

} // namespace

QString libraryFileRefusal(const QString &dataFolder, const QString &databaseFileName,
                           const QString &resolvedPath)
{
    const QFileInfo target(resolvedPath);
    const QDir folder(dataFolder);
    // This is empty when the folder does not exist, and the name test is then skipped;
    // resolvedPath, already canonical, is compared with the canonical folder.
    const QString canonicalFolder = QFileInfo(folder.absolutePath()).canonicalFilePath();
    if (!canonicalFolder.isEmpty() && target.absolutePath() == canonicalFolder) {
        const LibraryFile kind = kindOfName(target.fileName(), databaseFileName);
        if (kind != LibraryFile::None)
            return refusalText(kind, resolvedPath);
    }
    // Another name for one of those files (a hard link) is the same file.
    struct stat written = {};
    // A missing file, or one with a single name, cannot be reached under another name, so nothing
    // more is looked for.
    if (::stat(QFile::encodeName(resolvedPath).constData(), &written) != 0 || written.st_nlink < 2)
        return {};
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const LibraryFile kind = kindOfName(name, databaseFileName);
        // The cheap name test runs first, so only library-named files are stat'ed.
        if (kind != LibraryFile::None && sameFile(written, folder.filePath(name)))
            return refusalText(kind, resolvedPath);
    }
    return {};
}

} // namespace songtao
