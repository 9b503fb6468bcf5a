// labels and cards as a script runs them: the built program in a child
// process; the PDFs it writes read back with pdfinfo and zbarimg.
#include "pdfcheck.h"
#include "session/schoolname.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

// Thirty books of three kinds of number and a class of twelve pupils.
class PrintCommands : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        for (int i = 1; i <= 30; ++i) {
            const QString number = i % 3 == 0 ? u"%1"_s.arg(20160000 + i)
                : i % 3 == 1                  ? u"A%1"_s.arg(i, 5, 10, QChar(u'0'))
                                              : u"TP-%1/b"_s.arg(i);
            addBook(number, u"第%1本书：一个相当长的书名，长到一枚小标签放不下"_s.arg(i), {}, {},
                    u"书架%1"_s.arg(i % 4));
            numbers.append(number);
        }
        addBook(u"甲001"_s, u"编号含汉字"_s);
        for (int i = 1; i <= 12; ++i)
            addReader(u"初一(3)班"_s, u"学生%1"_s.arg(i),
                      u"2014090%1"_s.arg(i, 2, 10, QChar(u'0')));
        addReader(u"初二(1)班"_s, u"李四"_s, u"201409101"_s);
        addReader(u"初二(2)班"_s, u"王五"_s, u"证号甲"_s);
        ASSERT_TRUE(saveSchoolName(database, u"松涛中学"_s));
    }

    Outcome command(const QStringList &arguments) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path()} + arguments, {}, 120000);
    }
    QString pdf(const QString &name) const { return folder.path() + u'/' + name; }

    QStringList numbers;
};

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Every stock, from its first label and from a partly used sheet: the pages
// are as many as the grid needs and every label scans back to its number.
TEST_F(PrintCommands, LabelsScanBackOnEverySheetAndStart)
{
    struct Case
    {
        QString sheet;
        int start; // as typed, from 1
        int books;
        QList<int> perPage; // labels on each page
    };
    const Case cases[] = {
        {u"3x8"_s, 1, 30, {24, 6}},
        {u"3x10"_s, 28, 5, {3, 2}},
        {u"4x10"_s, 40, 2, {1, 1}},
        {u"5x13"_s, 1, 30, {30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet.toStdString());
        const QString file = pdf(u"标签 "_s + c.sheet + u".pdf"_s);
        const QStringList asked = numbers.mid(0, c.books);
        const Outcome outcome =
            command({u"labels"_s, u"--books"_s, asked.join(u','), u"--sheet"_s, c.sheet,
                     u"--start"_s, QString::number(c.start), u"-o"_s, file});
        ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.out.trimmed(), QFileInfo(file).absoluteFilePath());
        ASSERT_EQ(test::pdfPageCount(file), c.perPage.size());
        const QList<QStringList> pages = test::pdfBarcodes(file);
        ASSERT_EQ(pages.size(), c.perPage.size());
        qsizetype from = 0;
        for (qsizetype page = 0; page < pages.size(); ++page) {
            EXPECT_EQ(pages.at(page), sorted(asked.mid(from, c.perPage.at(page))))
                << "page " << page + 1;
            from += c.perPage.at(page);
        }
    }
}

TEST_F(PrintCommands, CardsOfAClassScanBackEightOrTenToAPage)
{
    QStringList cards;
    for (int i = 1; i <= 12; ++i)
        cards.append(u"2014090%1"_s.arg(i, 2, 10, QChar(u'0')));
    for (const auto &[perPage, pages] : {std::pair{10, 2}, std::pair{8, 2}}) {
        const QString file = pdf(u"借书证%1.pdf"_s.arg(perPage));
        const Outcome outcome = command({u"cards"_s, u"--class"_s, u"初一(3)班"_s, u"--per-page"_s,
                                         QString::number(perPage), u"-o"_s, file});
        ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
        ASSERT_EQ(test::pdfPageCount(file), pages);
        const QList<QStringList> found = test::pdfBarcodes(file);
        ASSERT_EQ(found.size(), 2);
        EXPECT_EQ(found.at(0), cards.mid(0, perPage));
        EXPECT_EQ(found.at(1), cards.mid(perPage));
    }
    // Ten to a page when not told.
    const QString file = pdf(u"借书证.pdf"_s);
    ASSERT_EQ(command({u"cards"_s, u"--class"_s, u"初二(1)班"_s, u"-o"_s, file}).status, 0);
    EXPECT_EQ(test::pdfBarcodes(file), (QList<QStringList>{{u"201409101"_s}}));
}

// A list with numbers no book has still prints the others, and names every
// unknown one (more than a box would show) on standard error.
TEST_F(PrintCommands, UnknownNumbersAreNamedAndTheOthersPrinted)
{
    QStringList unknown;
    for (int i = 1; i <= 25; ++i)
        unknown.append(u"NOPE%1"_s.arg(i));
    const QString file = pdf(u"部分.pdf"_s);
    const Outcome outcome =
        command({u"labels"_s, u"--books"_s,
                 (QStringList{numbers.at(0)} + unknown + QStringList{numbers.at(1)}).join(u','),
                 u"-o"_s, file});
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.trimmed(), QFileInfo(file).absoluteFilePath());
    const QString named =
        u"没有这些图书编号的图书，未印它们的标签："_s + unknown.join(u"、"_s) + u'\n';
    EXPECT_TRUE(outcome.err.contains(named)) << outcome.err.toStdString();
    EXPECT_EQ(test::pdfBarcodes(file),
              (QList<QStringList>{sorted({numbers.at(0), numbers.at(1)})}));
}

// Refusals and usage errors write nothing; a failed write leaves the
// earlier file whole.
TEST_F(PrintCommands, RefusesUnknownOrUnprintableAndKeepsAnEarlierFile)
{
    const QString file = pdf(u"旧.pdf"_s);
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    struct Case
    {
        QStringList arguments;
        int status;
        QString message; // part of the message on standard error
    };
    const QList<Case> cases = {
        {{u"labels"_s, u"--books"_s, u"NOPE,NOPE2"_s, u"-o"_s, file}, 1, u"NOPE、NOPE2"_s},
        {{u"labels"_s, u"--books"_s, u"甲001"_s, u"-o"_s, file}, 1, u"甲001"_s},
        {{u"labels"_s, u"--books"_s, u"A00001"_s}, 2, u"-o"_s},
        {{u"labels"_s, u"--books"_s, u" , "_s, u"-o"_s, file}, 2, u"--books"_s},
        {{u"labels"_s, u"-o"_s, file}, 2, u"--books"_s},
        {{u"labels"_s, u"--books"_s, u"A00001"_s, u"--sheet"_s, u"2x2"_s, u"-o"_s, file},
         2,
         u"3x8"_s},
        {{u"labels"_s, u"--books"_s, u"A00001"_s, u"--start"_s, u"25"_s, u"-o"_s, file},
         2,
         u"--start"_s},
        {{u"cards"_s, u"--class"_s, u"初三(9)班"_s, u"-o"_s, file}, 1, u"初三(9)班"_s},
        {{u"cards"_s, u"--class"_s, u"初二(2)班"_s, u"-o"_s, file}, 1, u"证号甲"_s},
        {{u"cards"_s, u"-o"_s, file}, 2, u"--class"_s},
        {{u"cards"_s, u"--class"_s, u"初二(1)班"_s, u"--per-page"_s, u"9"_s, u"-o"_s, file},
         2,
         u"8"_s},
        {{u"labels"_s, u"--books"_s, u"A00001"_s, u"-o"_s, folder.path() + u"/无此文件夹/a.pdf"_s},
         3,
         u"无法写入"_s},
        // A folder is refused before anything is read or written.
        {{u"labels"_s, u"--books"_s, u"A00001"_s, u"-o"_s, folder.path()}, 2, u"不是普通文件"_s},
    };
    for (const Case &c : cases) {
        const Outcome outcome = command(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    }
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier");
    EXPECT_EQ(QDir(folder.path()).entryList({u"*.pdf*"_s}, QDir::Files), QStringList{u"旧.pdf"_s});
}

} // namespace
