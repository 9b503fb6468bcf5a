// No output ever replaces the library: every command that writes a file
// refuses the database, its journal, a backup or a damaged copy, however the
// path reaches them (a link, another spelling, a hard link elsewhere), and
// any target that is no regular file; the library stays byte for byte.
#include "support/libraryfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Gives the library one book and one reader so every export and label command has something to
// write. elsewhereFolder lies outside the library folder, so links placed there can only reach the
// library through the path.
class OutputGuard : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A00001"_s, u"红楼梦"_s);
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s);
    }
    test::ProgramOutcome command(const QStringList &arguments) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path()} + arguments);
    }
    // Returns an empty array when the file cannot be read.
    QByteArray bytes(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Not a TempFolder: the newest of those is the program's folder.
    QTemporaryDir elsewhereFolder;
    // Holds a reference to elsewhereFolder and gives it the same file() call that folder has. It
    // is declared after elsewhereFolder so the folder exists before this member refers to it.
    struct
    {
        const QTemporaryDir &dir;
        QString file(const QString &name) const { return dir.filePath(name); }
    } elsewhere{elsewhereFolder};
};

TEST_F(OutputGuard, EveryWayToTheLibrarysFilesIsRefusedBeforeAnythingIsWritten)
{
    const QString library = folder.file(u"数据库.sdb"_s);
    // Confirms the cases aim at the file the session really uses.
    ASSERT_EQ(library, session.databasePath());
    // One backup is made, so exactly one file beside the library matches the backup pattern.
    ASSERT_EQ(command({u"backup"_s}).status, 0);
    const QStringList backups = QDir(folder.path()).entryList({u"数据库?*.sdb"_s}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    const QString backup = folder.file(backups.constFirst());
    // A symbolic link to the library and a hard link to the backup are put outside the library
    // folder, where no name points back to the library.
    ASSERT_TRUE(QFile::link(library, elsewhere.file(u"link.xls"_s)));
    ASSERT_EQ(::link(QFile::encodeName(backup).constData(),
                     QFile::encodeName(elsewhere.file(u"hard.xls"_s)).constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere.file(u"fifo.pdf"_s)).constData(), 0600), 0);
    // A symbolic link that points at itself can never be resolved.
    ASSERT_TRUE(QFile::link(elsewhere.file(u"loop.xls"_s), elsewhere.file(u"loop.xls"_s)));
    QDir().mkpath(elsewhere.file(u"sub"_s));
    const QByteArray libraryBefore = bytes(library);
    const QByteArray backupBefore = bytes(backup);

    // Each case must be refused with status 2 and its message. The journal and the damaged-copy
    // names are refused even though no such file exists.
    const struct
    {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{u"export-books"_s, library}, u"不能写到图书馆的数据文件上"_s},
        {{u"export-books"_s, elsewhere.file(u"link.xls"_s)}, u"不能写到图书馆的数据文件上"_s},
        {{u"export-books"_s,
          folder.path() + u"/./../"_s + QDir(folder.path()).dirName() + u"/数据库.sdb"_s},
         u"不能写到图书馆的数据文件上"_s},
        {{u"export-books"_s, library + u"-journal"_s}, u"不能写到图书馆的数据文件上"_s},
        {{u"export-books"_s, backup}, u"不能写到图书馆的备份文件上"_s},
        {{u"export-books"_s, elsewhere.file(u"hard.xls"_s)}, u"不能写到图书馆的备份文件上"_s},
        {{u"export-books"_s, folder.file(u"已损坏的数据库2016.sdb"_s)},
         u"不能写到图书馆的备份文件上"_s},
        {{u"export-books"_s, elsewhere.file(u"loop.xls"_s)}, u"链接循环"_s},
        {{u"export-books"_s, elsewhere.file(u"sub"_s)}, u"不是普通文件"_s},
        {{u"export-readers"_s, library}, u"不能写到图书馆的数据文件上"_s},
        {{u"export-report"_s, u"2016"_s, elsewhere.file(u"link.xls"_s)},
         u"不能写到图书馆的数据文件上"_s},
        {{u"export-overdue"_s, library}, u"不能写到图书馆的数据文件上"_s},
        {{u"export-stats"_s, backup}, u"不能写到图书馆的备份文件上"_s},
        {{u"labels"_s, u"--books"_s, u"A00001"_s, u"-o"_s, library},
         u"不能写到图书馆的数据文件上"_s},
        {{u"labels"_s, u"--books"_s, u"A00001"_s, u"-o"_s, elsewhere.file(u"fifo.pdf"_s)},
         u"不是普通文件"_s},
        {{u"cards"_s, u"--class"_s, u"初一(3)班"_s, u"-o"_s, elsewhere.file(u"link.xls"_s)},
         u"不能写到图书馆的数据文件上"_s},
    };
    for (const auto &c : cases) {
        const test::ProgramOutcome outcome = command(c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(outcome.status, 2) << what;
        EXPECT_TRUE(outcome.err.contains(c.says)) << what << ": " << outcome.err.toStdString();
    }
    // After all the refusals the library and its backup keep their bytes, and no journal was left
    // behind.
    EXPECT_EQ(bytes(library), libraryBefore);
    EXPECT_EQ(bytes(backup), backupBefore);
    EXPECT_FALSE(QFileInfo::exists(library + u"-journal"_s));

    // An ordinary file beside them is written as before.
    EXPECT_EQ(command({u"export-books"_s, folder.file(u"图书.xls"_s)}).status, 0);
}

} // namespace
