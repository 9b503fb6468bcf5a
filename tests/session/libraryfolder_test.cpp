#include "session/libraryfolder.h"
#include "store/schema.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

TEST(LibraryFolder, ADatabaseBesideTheProgramWinsOverTheUsersFolder)
{
    test::TempFolder root;
    const QString program = root.file(u"程序"_s);
    const QString user = root.file(u"home/.local/share/songtao-library"_s);
    ASSERT_TRUE(QDir().mkpath(program));

    // A fresh install: nothing beside the program, and the user's folder not
    // made yet (the window makes it).
    EXPECT_EQ(chooseLibraryFolder(program, user), user);
    // A folder of that name is not a library.
    ASSERT_TRUE(QDir(program).mkdir(kDatabaseFileName));
    EXPECT_EQ(chooseLibraryFolder(program, user), user);
    ASSERT_TRUE(QDir(program).rmdir(kDatabaseFileName));
    // Backups alone beside the program do not make it the library's folder.
    ASSERT_TRUE(test::writeFileBytes(program + u"/数据库2016年3月1日8时0分0秒.sdb"_s, "x"));
    EXPECT_EQ(chooseLibraryFolder(program, user), user);

    // A copied earlier version or a portable folder, even when the user's
    // folder holds a library of its own.
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(test::writeFileBytes(user + u'/' + kDatabaseFileName, "user"));
    ASSERT_TRUE(test::writeFileBytes(program + u'/' + kDatabaseFileName, "portable"));
    EXPECT_EQ(chooseLibraryFolder(program, user), program);
    EXPECT_EQ(chooseLibraryFolder(program + u'/', user), program);

    // No home folder at all: the program's folder, as before.
    ASSERT_TRUE(QFile::remove(program + u'/' + kDatabaseFileName));
    EXPECT_EQ(chooseLibraryFolder(program, {}), program);
}

// Sets an environment variable for one scope; unset when `value` is null.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_saved;
};

TEST(LibraryFolder, TheUsersFolderIsNamedAfterTheProgramInTheirDataFolder)
{
    test::TempFolder home;
    {
        const ScopedVariable data("XDG_DATA_HOME", QFile::encodeName(home.path()));
        EXPECT_EQ(userDataFolder(), home.path() + u"/songtao-library"_s);
    }
    {
        const ScopedVariable data("XDG_DATA_HOME", {});
        const ScopedVariable user("HOME", QFile::encodeName(home.path()));
        EXPECT_EQ(userDataFolder(), home.path() + u"/.local/share/songtao-library"_s);
    }
    {
        // Not "/.local/share": a user without a home keeps the library
        // beside the program.
        const ScopedVariable data("XDG_DATA_HOME", {});
        const ScopedVariable user("HOME", {});
        EXPECT_EQ(userDataFolder(), QString());
        EXPECT_EQ(chooseLibraryFolder(home.path(), userDataFolder()), home.path());
    }
}

int mode(const QString &path)
{
    struct stat file = {};
    return ::stat(QFile::encodeName(path).constData(), &file) == 0 ? int(file.st_mode & 07777) : -1;
}

// Made under the usual umask (022), the folder was open to every user of
// the computer, and with it the library and its backups.
TEST(LibraryFolder, TheLibrarysFolderIsTheOwnersAlone)
{
    const mode_t umask = ::umask(022);
    test::TempFolder root;
    const QString made = root.file(u"new/library"_s);
    EXPECT_TRUE(makeLibraryFolder(made));
    EXPECT_EQ(mode(root.file(u"new"_s)), 0700);
    EXPECT_EQ(mode(made), 0700);

    // A folder the user chose, there already, is left as it is; the
    // program's own in the user's data folder, made open by earlier
    // versions, is closed.
    const QString chosen = root.file(u"chosen"_s);
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_EQ(mode(chosen), 0755);
    EXPECT_TRUE(makeLibraryFolder(chosen));
    EXPECT_EQ(mode(chosen), 0755);
    {
        const ScopedVariable data("XDG_DATA_HOME", QFile::encodeName(root.file(u"data"_s)));
        const QString own = userDataFolder();
        ASSERT_TRUE(QDir().mkpath(own));
        ASSERT_EQ(mode(own), 0755);
        EXPECT_TRUE(makeLibraryFolder(own));
        EXPECT_EQ(mode(own), 0700);
    }
    // A file in the way is no folder.
    ASSERT_TRUE(test::writeFileBytes(root.file(u"file"_s), "x"));
    EXPECT_FALSE(makeLibraryFolder(root.file(u"file"_s)));
    ::umask(umask);
}

} // namespace
