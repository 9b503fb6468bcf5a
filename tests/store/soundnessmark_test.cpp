#include "store/database.h"
#include "store/soundnessmark.h"

#include "support/tempfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

using test::TempFolder;

// A library file of many pages, written by a connection that leaves no mark.
void makeLibrary(const QString &path)
{
    Database database;
    ASSERT_TRUE(database.open(path, true));
    ASSERT_TRUE(database.execute(u"create table 图书数据(图书编号 TEXT(50), 书名 TEXT(200))"_s));
    ASSERT_TRUE(database.beginTransaction());
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(database.execute(u"insert into 图书数据 values(?, ?)"_s,
                                     {u"A%1"_s.arg(i), u"一本有点长的书名，占满几页"_s}));
    ASSERT_TRUE(database.commitTransaction());
}

// Opens the library as the program does and says whether the whole file was
// checked; false when it did not open.
std::optional<bool> openedCheckingInFull(Database &database, const QString &path)
{
    database.rememberSoundness(true);
    if (!database.open(path, false))
        return std::nullopt;
    return database.checkedInFull();
}

QString onlyMark()
{
    const QStringList marks = QDir(SoundnessMark::folder()).entryList(QDir::Files);
    return marks.size() == 1 ? SoundnessMark::folder() + u'/' + marks.first() : QString();
}

class SoundnessMarkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SoundnessMark::setFolder(marks.path());
        makeLibrary(path);
    }
    void TearDown() override { SoundnessMark::setFolder({}); }

    TempFolder folder;
    QTemporaryDir marks;
    const QString path = folder.file(u"数据库.sdb"_s);
};

// The whole-file check is skipped only for the file exactly as this program
// last left it; our own commits keep the mark, anyone else's ends it.
TEST_F(SoundnessMarkTest, OnlyTheFileAsWeLeftItSkipsTheCheck)
{
    Database database;
    EXPECT_EQ(openedCheckingInFull(database, path), true); // no mark yet
    database.close();
    EXPECT_EQ(openedCheckingInFull(database, path), false);
    ASSERT_TRUE(database.execute(u"insert into 图书数据 values('B1', '借还之间')"_s));
    database.close();
    EXPECT_EQ(openedCheckingInFull(database, path), false) << "our own commit keeps the mark";

    // Another connection (another program) commits while we hold the file.
    {
        Database other;
        ASSERT_TRUE(other.open(path, false));
        ASSERT_TRUE(other.execute(u"insert into 图书数据 values('B2', '别处写的')"_s));
    }
    database.close();
    EXPECT_EQ(openedCheckingInFull(database, path), true);
    database.close();

    // A file copied over the library, even one of the same bytes.
    const QString copy = folder.file(u"copy.sdb"_s);
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(copy, path));
    EXPECT_EQ(openedCheckingInFull(database, path), true);
    database.close();

    // A mark whose check is a day old.
    QFile mark(onlyMark());
    ASSERT_TRUE(mark.open(QIODevice::ReadWrite));
    QList<QByteArray> fields = mark.readAll().trimmed().split(' ');
    ASSERT_EQ(fields.size(), 7);
    fields.last() = QByteArray::number(QDateTime::currentSecsSinceEpoch()
                                       - SoundnessMark::kLifetimeSeconds - 1);
    mark.resize(0);
    mark.write(fields.join(' '));
    mark.close();
    EXPECT_EQ(openedCheckingInFull(database, path), true);
}

// A file damaged after it was marked fails to open, and the mark goes.
TEST_F(SoundnessMarkTest, ADamagedFileIsNeverVouchedFor)
{
    Database database;
    ASSERT_EQ(openedCheckingInFull(database, path), true);
    database.close();
    ASSERT_FALSE(onlyMark().isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(4096)); // the header of the table's first page
    file.write(QByteArray(2000, '\xA5'));
    file.close();
    EXPECT_EQ(openedCheckingInFull(database, path), std::nullopt);
    EXPECT_TRUE(onlyMark().isEmpty());
}

// The marks name the user's library files: a folder made for them is the
// owner's alone even under a permissive umask.
TEST_F(SoundnessMarkTest, TheMarksFolderIsTheOwnersAlone)
{
    const QString fresh = marks.path() + u"/cache/songtao-library/checked"_s;
    SoundnessMark::setFolder(fresh);
    const mode_t previous = ::umask(022);
    Database database;
    const bool opened = openedCheckingInFull(database, path).has_value();
    ::umask(previous);
    ASSERT_TRUE(opened);
    struct stat made = {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
    EXPECT_FALSE(onlyMark().isEmpty());
}

// Whether another program would find the library's write lock taken. Record
// locks belong to the process, so only another process can tell: a child
// asks for SQLite's reserved byte.
bool writeLockSeenFromAnotherProcess(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001; // SQLite's reserved byte
        lock.l_len = 1;
        const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// Checking the file's identity at an opening and a closing must not undo a
// write lock another connection of this program holds: a restore that lost
// its lock so let a lending of another program into the file it replaced.
TEST_F(SoundnessMarkTest, OpeningAndClosingKeepAnotherConnectionsWriteLock)
{
    Database writer;
    ASSERT_TRUE(writer.open(path, false));
    ASSERT_TRUE(writer.beginWriteTransaction());
    ASSERT_TRUE(writeLockSeenFromAnotherProcess(path));
    for (const bool marked : {false, true}) { // the whole check, then the mark's vouching
        SCOPED_TRACE(marked);
        Database other;
        EXPECT_EQ(openedCheckingInFull(other, path), !marked);
        EXPECT_TRUE(writeLockSeenFromAnotherProcess(path)) << "after the opening";
        other.close();
        EXPECT_TRUE(writeLockSeenFromAnotherProcess(path)) << "after the closing";
    }
    writer.rollbackTransaction();
    EXPECT_FALSE(writeLockSeenFromAnotherProcess(path));
}

} // namespace
} // namespace songtao
