// Look-ups over Z39.50 against a real Zebra server started here on
// 127.0.0.1, holding the CNMARC and MARC 21 fixtures: by ISBN in each form,
// no hit, a stopped server.
#include "records/isbn.h"
#include "records/isbnlookup.h"
#include "store/bookstable.h"
#include "support/tempfolder.h"
#include "support/zebraserver.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class ZebraServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zebra.start(folder.path()), QString());
        port = zebra.port();
        target = zebra.target();
    }

    test::TempFolder folder;
    test::ZebraServer zebra;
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

    // A look-up the librarian cancelled asks no further server.
    const std::atomic<bool> cancelled{true};
    const LookupOutcome asked =
        lookUpIsbn(u"9787532748624"_s, {target, target}, kLookupSeconds, &cancelled);
    EXPECT_EQ(asked.serversAnswered, 0);
    EXPECT_TRUE(asked.failures.isEmpty());
    EXPECT_TRUE(asked.books.isEmpty());

    zebra.stop();
    const LookupOutcome none = lookUpIsbn(u"9787532748624"_s, {target});
    EXPECT_EQ(none.serversAnswered, 0);
    EXPECT_EQ(none.failures.size(), 1);
}

TEST(IsbnHyphens, EveryGroupIsHyphenatedByItsPublishedRanges)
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
        {u"080442957X"_s, u"0-8044-2957-X"_s},
        {u"097522980X"_s, u"0-9752298-0-X"_s},
        {u"9781402894626"_s, u"978-1-4028-9462-6"_s},
        {u"1843560283"_s, u"1-84356-028-3"_s},
        // Groups of one to five digits beyond English and Chinese.
        {u"9783161484100"_s, u"978-3-16-148410-0"_s},
        {u"8090273416"_s, u"80-902734-1-6"_s},
        {u"8535902775"_s, u"85-359-0277-5"_s},
        {u"9386954214"_s, u"93-86954-21-4"_s},
        {u"9604250590"_s, u"960-425-059-0"_s},
        {u"9971502100"_s, u"9971-5-0210-0"_s},
        {u"9789992158107"_s, u"978-99921-58-10-7"_s},
        // The 979 prefix has groups of its own, and no ISBN-10.
        {u"9791090636071"_s, u"979-10-90636-07-1"_s},
        {u"9798200000005"_s, u"979-8-200-00000-5"_s},
        // A range given to nobody yet, and what is no ISBN.
        {u"9791200000006"_s, u""_s},
        {u"0012345"_s, u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hyphenatedIsbn(c.isbn), c.hyphenated) << c.isbn.toStdString();
    EXPECT_EQ(isbnQueryForms(u"7-5327-4862-6"_s),
              (QStringList{u"7532748626"_s, u"9787532748624"_s, u"7-5327-4862-6"_s,
                           u"978-7-5327-4862-4"_s}));
}

} // namespace
