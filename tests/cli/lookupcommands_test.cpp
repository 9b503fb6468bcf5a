// lookup as a script runs it, against a real Zebra server on 127.0.0.1:
// one ISBN, a delivery's list turned into a workbook the books import takes,
// the servers kept in the library's settings.
#include "records/lookupservers.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"
#include "support/zebraserver.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

// Adds a Zebra server to the library fixture: the server is started before each test from a zebra
// folder inside the test's library folder, and it is what --server and the saved server list point
// at.
class LookupCommands : public test::LibraryFixture
{
protected:
    // The base set-up runs first because it provides folder. The zebra folder must exist before
    // start is called, and start returns an empty string when the server came up or its failure
    // text otherwise.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder.file(u"zebra"_s)));
        ASSERT_EQ(zebra.start(folder.file(u"zebra"_s)), QString());
    }
    // Puts --data and this test's folder before the given arguments, so each run works on the
    // fixture's library and no other.
    Outcome command(const QStringList &arguments) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path()} + arguments);
    }
    // Writes the bytes exactly as given, so a byte-order mark and CRLF line ends reach the program
    // unchanged. Every call overwrites the same isbns.txt and returns its path for --isbns.
    QString list(const QByteArray &lines) const
    {
        const QString path = folder.file(u"isbns.txt"_s);
        EXPECT_TRUE(test::writeFileBytes(path, lines));
        return path;
    }

    test::ZebraServer zebra;
};

TEST_F(LookupCommands, AListBecomesAWorkbookTheBooksImportTakes)
{
    // The address of the running server in the form --server takes; it is used again after the
    // server is stopped, so the same address then goes unanswered.
    const QString target = zebra.target().target;
    const QString workbook = folder.file(u"delivery.xlsx"_s);
    // Hyphenated, ISBN-10 and 13 forms found; a line that is no ISBN and an
    // ISBN nobody has are named; blank lines and Windows line ends are not.
    const Outcome found = command({u"lookup"_s, u"--isbns"_s,
                                   list("\xEF\xBB\xBF"
                                        "978-7-5327-4862-4\r\n\r\n7-02-000220-"
                                        "X\r\n0012345\r\n9787101000009\r\n9780306406157\r\n"),
                                   u"-o"_s, workbook, u"--server"_s, target});
    // Exit 0 even though two lines found nothing: some records were found, and the only thing on
    // standard output is the workbook's path.
    ASSERT_EQ(found.status, 0) << found.err.toStdString();
    EXPECT_EQ(found.out, workbook + u'\n');
    EXPECT_TRUE(found.err.contains(u"不是 ISBN：0012345\n"_s)) << found.err.toStdString();
    EXPECT_TRUE(found.err.contains(u"没有找到：9787101000009\n"_s)) << found.err.toStdString();
    // Three found: the hyphenated 978-7-5327-4862-4, the ISBN-10 7-02-000220-X and 9780306406157.
    // The two misses are 0012345 and 9787101000009. The blank line is in neither count.
    EXPECT_TRUE(found.err.contains(u"共找到 3 本，2 行没有找到"_s)) << found.err.toStdString();

    // The records without a 图书编号 are left for the librarian to number.
    const Outcome imported = command({u"import-books"_s, workbook});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // Only two rows, although three records were found. The hyphenated ISBN is stored as
    // 9787532748624 without its hyphens, and the 7-02-000220-X record is not among the rows.
    const QStringList rows = tableRows(kBookTable);
    ASSERT_EQ(rows.size(), 2) << imported.out.toStdString();
    EXPECT_TRUE(rows.at(0).startsWith(u"9787532748624|A00100|"_s)) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(0).contains(u"|挪威的森林|"_s)) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).startsWith(u"9780306406157|B00200|"_s)) << rows.at(1).toStdString();
    EXPECT_TRUE(imported.out.contains(u"没有图书编号"_s)) << imported.out.toStdString();

    // Nothing found: exit 1 and no workbook; no server answering: exit 3.
    const QString none = folder.file(u"none.xlsx"_s);
    // Both lines fail, one as no ISBN and one as not found, so no record exists to write and the
    // run ends with status 1 and no file.
    const Outcome nothing = command({u"lookup"_s, u"--isbns"_s, list("9787101000009\n0012345\n"),
                                     u"-o"_s, none, u"--server"_s, target});
    EXPECT_EQ(nothing.status, 1) << nothing.err.toStdString();
    EXPECT_FALSE(QFile::exists(none));
    zebra.stop();
    const Outcome stopped =
        command({u"lookup"_s, u"--isbns"_s, list("9787532748624\n9787020002207\n"), u"-o"_s, none,
                 u"--server"_s, target});
    // With the server stopped no line can be answered, and that is status 3, not the status 1 used
    // for records that were not found.
    EXPECT_EQ(stopped.status, 3) << stopped.err.toStdString();
    // Asked once: a server that did not answer is not asked line by line.
    EXPECT_EQ(stopped.err.count(u'\n' + target), 0) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.startsWith(target)) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(u"没有服务器应答：9787020002207\n"_s))
        << stopped.err.toStdString();
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(LookupCommands, WithoutServerTheLibrarysOwnServersAreAsked)
{
    // With no --server and nothing saved in the library's settings, the run is refused as a usage
    // error (status 2) before anything is asked.
    const Outcome unset = command({u"lookup"_s, u"9787532748624"_s});
    EXPECT_EQ(unset.status, 2) << unset.err.toStdString();
    EXPECT_TRUE(unset.err.contains(u"没有设置编目服务器"_s)) << unset.err.toStdString();

    // Nothing in this test is started on the port one above Zebra's. This entry is saved first so
    // that the run must pass it before reaching Zebra.
    const LookupServer stopped{u"tcp:127.0.0.1:"_s + QString::number(zebra.port() + 1)
                                   + u"/Default"_s,
                               u"unimarc"_s, MarcEncoding::Utf8};
    ASSERT_TRUE(saveLookupServers(database, {stopped, zebra.target()}));
    const Outcome found = command({u"lookup"_s, u"9787532748624"_s});
    ASSERT_EQ(found.status, 0) << found.err.toStdString();
    // A single ISBN prints a header row of the book columns joined by tabs, then one line for the
    // record.
    ASSERT_EQ(found.lines().size(), 2) << found.out.toStdString();
    EXPECT_EQ(found.lines().at(0), bookColumns().join(u'\t'));
    EXPECT_TRUE(found.lines().at(1).contains(u"挪威的森林"_s));
    // The unanswered first server is named at the start of the error text, yet the run still
    // succeeds through the second server in the list.
    EXPECT_TRUE(found.err.startsWith(stopped.target)) << found.err.toStdString();

    // Status 2 covers misuse: a non-ISBN, no ISBN at all, both a single ISBN and --isbns, --isbns
    // without -o, an output that is not .xlsx, a --server without the tcp form, and an unknown
    // syntax. A list file that cannot be read gives 3.
    const struct
    {
        QStringList arguments;
        int status;
    } refusals[] = {
        {{u"lookup"_s, u"0012345"_s}, 2},
        {{u"lookup"_s}, 2},
        {{u"lookup"_s, u"9787532748624"_s, u"--isbns"_s, list("9787532748624\n"), u"-o"_s,
          folder.file(u"x.xlsx"_s)},
         2},
        {{u"lookup"_s, u"--isbns"_s, list("9787532748624\n")}, 2},
        {{u"lookup"_s, u"--isbns"_s, list("9787532748624\n"), u"-o"_s, folder.file(u"x.xls"_s)}, 2},
        {{u"lookup"_s, u"--isbns"_s, folder.file(u"missing.txt"_s), u"-o"_s,
          folder.file(u"x.xlsx"_s)},
         3},
        {{u"lookup"_s, u"9787532748624"_s, u"--server"_s, u"127.0.0.1"_s}, 2},
        {{u"lookup"_s, u"9787532748624"_s, u"--syntax"_s, u"sutrs"_s}, 2},
    };
    // Each case is a separate run, and a failing case prints its own arguments.
    for (const auto &c : refusals)
        EXPECT_EQ(command(c.arguments).status, c.status) << c.arguments.join(u' ').toStdString();
}

} // namespace
