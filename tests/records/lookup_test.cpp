// Look-ups over Z39.50 against a real Zebra server started here on
// 127.0.0.1, holding the CNMARC and MARC 21 fixtures: by ISBN in each form,
// no hit, a stopped server.
#include "records/isbn.h"
#include "records/isbnlookup.h"
#include "store/bookstable.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

QString zebraModules()
{
    for (const QString &folder : QDir(u"/usr/lib"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString modules = u"/usr/lib/"_s + folder + u"/idzebra-2.0/modules"_s;
        if (QDir(modules).exists())
            return modules;
    }
    return u"/usr/lib/idzebra-2.0/modules"_s;
}

class ZebraServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString dir = folder.path();
        QDir(dir).mkpath(u"reg"_s);
        QDir(dir).mkpath(u"records"_s);
        for (const char *name : {"cnmarc.mrc", "marc21.mrc"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(RECORDS_DATA_DIR "/") + QString::fromLatin1(name),
                            dir + u"/records/"_s + QString::fromLatin1(name)));
        QFile config(dir + u"/zebra.cfg"_s);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(("profilePath: " RECORDS_ZEBRA_DIR ":/usr/share/idzebra-2.0/tab\n"
                      "modulePath: "
                      + zebraModules().toUtf8()
                      + "\nattset: bib1.att\nrecordType: grs.marcxml.songtao\n"
                        "register: "
                      + dir.toUtf8() + "/reg:20M\nlockDir: " + dir.toUtf8() + "/reg\n"));
        config.close();
        QProcess index;
        index.setWorkingDirectory(dir);
        index.start(u"zebraidx"_s, {u"-c"_s, u"zebra.cfg"_s, u"update"_s, u"records"_s});
        ASSERT_TRUE(index.waitForFinished(30000));
        ASSERT_EQ(index.exitCode(), 0) << index.readAllStandardError().toStdString();

        // A port of this process's own; another run's server is not ours.
        port = 21000 + int(getpid() % 20000);
        server.setWorkingDirectory(dir);
        server.start(u"zebrasrv"_s,
                     {u"-c"_s, u"zebra.cfg"_s, u"-l"_s, dir + u"/server.log"_s,
                      u"tcp:127.0.0.1:"_s + QString::number(port)});
        ASSERT_TRUE(server.waitForStarted(10000));
        target = {u"tcp:127.0.0.1:"_s + QString::number(port) + u"/Default"_s};
        // Ready once it answers.
        for (int i = 0; i < 50 && lookUpIsbn(u"9787532748624"_s, {target}, 2).serversAnswered == 0;
             ++i)
            QThread::msleep(100);
    }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
    }

    test::TempFolder folder;
    QProcess server;
    int port = 0;
    LookupServer target;
};

QStringList titles(const LookupOutcome &outcome)
{
    QStringList found;
    for (const QStringList &book : outcome.books)
        found << book.at(fieldIndex(BookField::Title));
    return found;
}

TEST_F(ZebraServer, IsbnsAreFoundInEveryFormTheServerHoldsThemIn)
{
    const struct
    {
        QString isbn;
        QStringList titles;
    } cases[] = {
        // The record prints it hyphenated: only the hyphenated form finds it.
        {u"9787532748624"_s, {u"挪威的森林"_s}},
        {u"978-7-5327-4862-4"_s, {u"挪威的森林"_s}},
        {u"7532748626"_s, {u"挪威的森林"_s}},
        // One book's ISBN-13 and ISBN-10 forms are two records here, each
        // found by either.
        {u"0306406152"_s, {u"Relativity : the special and general theory"_s, u"Six easy pieces"_s}},
        {u"9780306406157"_s,
         {u"Relativity : the special and general theory"_s, u"Six easy pieces"_s}},
        {u"978-7-02-000220-7"_s, {u"红楼梦"_s}},
        {u"9787101000009"_s, {}},
    };
    for (const auto &c : cases) {
        const LookupOutcome outcome = lookUpIsbn(c.isbn, {target});
        EXPECT_EQ(outcome.serversAnswered, 1) << c.isbn.toStdString();
        EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'\n').toStdString();
        EXPECT_EQ(titles(outcome), c.titles) << c.isbn.toStdString();
    }
    const LookupOutcome book = lookUpIsbn(u"9787532748624"_s, {target});
    ASSERT_EQ(book.books.size(), 1);
    EXPECT_EQ(book.books.at(0).at(fieldIndex(BookField::BookNumber)), u"A00100"_s);
    EXPECT_EQ(book.books.at(0).at(fieldIndex(BookField::Price)), u"59.70"_s);
}

TEST_F(ZebraServer, AStoppedServerIsNamedAndAnotherStillAnswers)
{
    const LookupServer stopped{u"tcp:127.0.0.1:"_s + QString::number(port + 1) + u"/Default"_s,
                               u"usmarc"_s, MarcEncoding::Detect};
    const LookupOutcome both = lookUpIsbn(u"9787532748624"_s, {stopped, target});
    EXPECT_EQ(both.serversAnswered, 1);
    ASSERT_EQ(both.failures.size(), 1);
    EXPECT_TRUE(both.failures.at(0).startsWith(stopped.target));
    EXPECT_EQ(titles(both), QStringList{u"挪威的森林"_s});

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    const LookupOutcome none = lookUpIsbn(u"9787532748624"_s, {target});
    EXPECT_EQ(none.serversAnswered, 0);
    EXPECT_EQ(none.failures.size(), 1);
}

TEST(IsbnHyphens, KnownGroupsAreHyphenatedByTheirRanges)
{
    const struct
    {
        QString isbn, hyphenated;
    } cases[] = {
        {u"9787532748624"_s, u"978-7-5327-4862-4"_s},
        {u"7532748626"_s, u"7-5327-4862-6"_s},
        {u"9787020002207"_s, u"978-7-02-000220-7"_s},
        {u"702000220X"_s, u"7-02-000220-X"_s},
        {u"0306406152"_s, u"0-306-40615-2"_s},
        {u"9780306406157"_s, u"978-0-306-40615-7"_s},
        {u"9791000000008"_s, u""_s},
        {u"0012345"_s, u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hyphenatedIsbn(c.isbn), c.hyphenated) << c.isbn.toStdString();
    EXPECT_EQ(isbnQueryForms(u"7-5327-4862-6"_s),
              (QStringList{u"7532748626"_s, u"9787532748624"_s, u"7-5327-4862-6"_s,
                           u"978-7-5327-4862-4"_s}));
}

} // namespace
