// Under the usual umask (022) every file a program makes is readable by
// every user of the computer: the library's own files must not be, the
// librarian's exports must stay as the umask makes them.
#include "common/atomicfile.h"
#include "maintenance/backups.h"
#include "store/rescuecopy.h"
#include "support/libraryfixture.h"

#include <QDir>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class Permissions : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        m_umask = ::umask(022);
        LibraryFixture::SetUp();
    }
    void TearDown() override
    {
        LibraryFixture::TearDown();
        ::umask(m_umask);
    }

    static int mode(const QString &path)
    {
        struct stat file = {};
        return ::stat(QFile::encodeName(path).constData(), &file) == 0 ? int(file.st_mode & 07777)
                                                                       : -1;
    }

private:
    mode_t m_umask = 022;
};

TEST_F(Permissions, TheLibraryItsBackupsAndCopiesAreTheOwnersAlone)
{
    const QString library = folder.file(u"new"_s);
    ASSERT_TRUE(QDir().mkpath(library));

    Database created;
    ASSERT_TRUE(created.open(library + u"/数据库.sdb"_s, true));
    ASSERT_TRUE(created.execute(u"create table t(x)"_s));
    created.close();
    EXPECT_EQ(mode(library + u"/数据库.sdb"_s), 0600);

    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_EQ(mode(backup), 0600);

    const QString rescued = folder.file(u"rescued.sdb"_s);
    ASSERT_TRUE(rescueLibrary(backup, rescued).made);
    EXPECT_EQ(mode(rescued), 0600);

    // The password file: private even where an earlier version left it open.
    const QString ini = folder.file(u"stzy.ini"_s);
    ASSERT_TRUE(test::writeFileBytes(ini, "[login]\n"));
    ASSERT_EQ(mode(ini), 0644);
    ASSERT_TRUE(writeFileAtomically(ini, "[login]\npass=1\n", FileAccess::Private));
    EXPECT_EQ(mode(ini), 0600);
}

TEST_F(Permissions, ExportsKeepTheUmaskOrTheirOwnPermissions)
{
    const QString exported = folder.file(u"books.xls"_s);
    ASSERT_TRUE(writeFileAtomically(exported, "new"));
    EXPECT_EQ(mode(exported), 0644);
    ASSERT_TRUE(
        QFile::setPermissions(exported, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(writeFileAtomically(exported, "again"));
    EXPECT_EQ(mode(exported), 0640);
}

} // namespace
