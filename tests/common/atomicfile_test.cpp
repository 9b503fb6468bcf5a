/*
 * Tests that replacing a file through writeFileAtomically or AtomicFileWriter leaves one of two
 * results. Either the whole new content sits under the target's name, or the old file is
 * untouched; in both cases no temporary file is left behind. The parameterised suite runs every
 * scenario once for each entry of kForms: the one-call writer and a chunked AtomicFileWriter loop.
 * The plain tests drive the writer's open, write, commit and cancel steps directly. Every check
 * lists all folder entries, hidden ones included, because a leftover temporary file would
 * otherwise go unseen.
 */
#include "common/atomicfile.h"

#include "robustness/mounts.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::readFileBytes;
using test::writeFileBytes;

namespace {

// Everything in a folder, hidden files included: a leftover temporary file
// is hidden.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The same size always gives the same bytes, so a test can rebuild the expected content with a
// fresh call instead of keeping it.
QByteArray sampleBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return bytes;
}

bool writeInChunks(const QString &path, QByteArrayView bytes)
{
    // With 1 MiB chunks, a 2109497-byte content goes in as writes of 1048576, 1048576 and 12345
    // bytes; qMin clamps the last slice so it never reaches past the end.
    constexpr qsizetype kChunk = 1 << 20;
    AtomicFileWriter writer;
    // A failure in open, write or commit comes back as one false, the same shape as
    // writeFileAtomically, so both fit the Form signature.
    if (!writer.open(path))
        return false;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
        if (!writer.write(bytes.sliced(at, qMin(kChunk, bytes.size() - at))))
            return false;
    }
    return writer.commit();
}

// Pairs a printable name with a write function of the shape both forms share.
struct Form
{
    const char *name;
    bool (*write)(const QString &, QByteArrayView);
};

// gtest calls this to print a parameter in failure messages, so the form's name appears instead of
// the struct's raw bytes.
void PrintTo(const Form &form, std::ostream *out)
{
    *out << form.name;
}

const Form kForms[] = {{"OneShot", &writeFileAtomically}, {"InChunks", &writeInChunks}};

class AtomicWrite : public ::testing::TestWithParam<Form>
{
protected:
    bool write(const QString &path, QByteArrayView bytes) const
    {
        return GetParam().write(path, bytes);
    }
};

TEST_P(AtomicWrite, ReplacesTheWholeFileKeepingItsPermissions)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"目标.xls"_s);
    // The old file is 3 MiB, larger than the new content, and gets non-default permissions so that
    // a replacement which lost them would be caught.
    ASSERT_TRUE(writeFileBytes(path, sampleBytes(3 << 20)));
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(path);

    // Longer than one chunk and not a whole number of them; shorter than the
    // old content, so a file merely overwritten in place would show its tail.
    const QByteArray content = sampleBytes((2 << 20) + 12345).toBase64().left((2 << 20) + 12345);
    ASSERT_TRUE(write(path, content));
    EXPECT_EQ(readFileBytes(path), content);
    EXPECT_EQ(QFile::permissions(path), permissions);
    // Only the target is left: neither form leaves its temporary file after a successful commit.
    EXPECT_EQ(folderEntries(folder.path()), QStringList{u"目标.xls"_s});
}

TEST_P(AtomicWrite, CreatesAMissingFileWithTheModeOfAnyNewFile)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(u"plain"_s);
    ASSERT_TRUE(writeFileBytes(plain, "x"));
    const QString path = folder.filePath(u"new.ini"_s);

    ASSERT_TRUE(write(path, "[login]\r\n"));
    EXPECT_EQ(readFileBytes(path), "[login]\r\n");
    // A file written plainly in the same folder shows the mode a new file gets there, so the
    // comparison holds whatever default applies on the machine.
    EXPECT_EQ(QFile::permissions(path), QFile::permissions(plain));
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{u"new.ini"_s, u"plain"_s}));
}

// The file a link points at is replaced; the link stays a link.
TEST_P(AtomicWrite, WritesThroughASymbolicLink)
{
    QTemporaryDir folder;
    const QString real = folder.filePath(u"real.ini"_s);
    const QString link = folder.filePath(u"link.ini"_s);
    ASSERT_TRUE(writeFileBytes(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(write(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(real), "new");
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{u"link.ini"_s, u"real.ini"_s}));
}

// The temporary file was made and partly written when the disk ran out:
// it must go, and the old file must be as it was.
TEST_P(AtomicWrite, FullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    // A 256 KiB tmpfs holds the 10000-byte old file plus 128 KiB of ballast, leaving far less room
    // than the 3 MiB new content needs, so the write fails part-way.
    test::SmallDisk disk(256 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.file(u"book.xls"_s);
    const QByteArray old = sampleBytes(10000);
    ASSERT_TRUE(writeFileBytes(path, old));
    // Room for part of the new content only.
    ASSERT_TRUE(writeFileBytes(disk.file(u"ballast"_s), sampleBytes(128 << 10)));

    EXPECT_FALSE(write(path, sampleBytes(3 << 20)));
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(folderEntries(disk.path()), (QStringList{u"ballast"_s, u"book.xls"_s}));
}

// The name generator turns each parameter into a test-name suffix, so every scenario appears
// twice, once ending in OneShot and once in InChunks.
INSTANTIATE_TEST_SUITE_P(Forms, AtomicWrite, ::testing::ValuesIn(kForms),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(AtomicFile, FailsCleanlyWhereNoFileCanBeMade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"sub"_s));
    const QStringList before = folderEntries(folder.path());
    const struct
    {
        const char *what;
        QString path;
    } cases[] = {
        {"folder does not exist", folder.filePath(u"missing/book.xls"_s)},
        {"path is a folder", folder.filePath(u"sub"_s)},
        {"empty path", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each path is tried with the one-call form and with the writer step by step; after a
        // failed open, write and commit must fail too.
        EXPECT_FALSE(writeFileAtomically(c.path, "bytes"));
        AtomicFileWriter writer;
        EXPECT_FALSE(writer.open(c.path));
        EXPECT_FALSE(writer.write("bytes"));
        EXPECT_FALSE(writer.commit());
        // Nothing new appears in the folder or inside sub, so no failed attempt left a temporary
        // file.
        EXPECT_EQ(folderEntries(folder.path()), before);
        EXPECT_TRUE(folderEntries(folder.filePath(u"sub"_s)).isEmpty());
    }
}

TEST(AtomicFile, ReadOnlyFolderLeavesTheOldFile)
{
    test::SmallDisk disk(256 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.file(u"stzy.ini"_s);
    const QByteArray old = sampleBytes(5000);
    ASSERT_TRUE(writeFileBytes(path, old));
    ASSERT_TRUE(disk.makeReadOnly());

    EXPECT_FALSE(writeFileAtomically(path, "new"));
    // Opening alone must already fail where the folder takes no new file.
    EXPECT_FALSE(AtomicFileWriter().open(path));
    ASSERT_TRUE(disk.makeWritable());
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(folderEntries(disk.path()), QStringList{u"stzy.ini"_s});
}

// Cancelled by hand or by going out of scope, after part of the content was
// written: the old file stays and the temporary file goes.
TEST(AtomicFile, CancelLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"数据库.sdb"_s);
    const QByteArray old = sampleBytes(4000);
    ASSERT_TRUE(writeFileBytes(path, old));

    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        ASSERT_TRUE(writer.write(sampleBytes(1 << 20)));
        // While the writer is open, the folder holds the old file and the temporary file side by
        // side.
        EXPECT_EQ(folderEntries(folder.path()).size(), 2);
        writer.cancel();
        EXPECT_FALSE(writer.isOpen());
        // After cancel the writer is closed, so a further write or commit fails instead of
        // reviving it.
        EXPECT_FALSE(writer.write("more"));
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{u"数据库.sdb"_s});

    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        ASSERT_TRUE(writer.write(sampleBytes(1 << 20)));
    }
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{u"数据库.sdb"_s});
}

// A writer opened again drops what it had, and serves once per open.
TEST(AtomicFile, ReopeningDropsTheFirstTemporaryFile)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(u"first"_s);
    const QString second = folder.filePath(u"second"_s);
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(first));
    ASSERT_TRUE(writer.write("one"));
    // Reopening on another path while the first is uncommitted; the file "first" must never
    // appear.
    ASSERT_TRUE(writer.open(second));
    ASSERT_TRUE(writer.write("two"));
    ASSERT_TRUE(writer.commit());
    // A commit is accepted once per open; a second one returns false.
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(folderEntries(folder.path()), QStringList{u"second"_s});
    EXPECT_EQ(readFileBytes(second), "two");
}

} // namespace
