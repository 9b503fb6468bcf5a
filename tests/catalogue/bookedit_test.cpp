/*
 * Checks addBook, changeBook and deleteBook against the fixture's database. It covers the checks
 * made on the values before a write, the confirmation asked for a duplicate book number, and the
 * refusal to delete or renumber a book that is out on loan.
 */
#include "catalogue/bookedit.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Builds a full row of kBookFieldCount values with only the barcode, number, title and shelf set.
QStringList bookValues(const QString &number, const QString &title = u"红楼梦"_s)
{
    QStringList values(kBookFieldCount);
    values[fieldIndex(BookField::Barcode)] = u"978701"_s;
    values[fieldIndex(BookField::BookNumber)] = number;
    values[fieldIndex(BookField::Title)] = title;
    values[fieldIndex(BookField::Shelf)] = u"文学(上)"_s;
    return values;
}

class BookEditTest : public test::LibraryFixture
{ };

TEST_F(BookEditTest, AddingChecksTheValuesAndAsksBeforeADuplicateNumber)
{
    const struct
    {
        const char *what;
        QStringList values;
        BookEditResult result;
    } refused[] = {
        {"no number", bookValues({}), BookEditResult::NoNumber},
        {"number 0", bookValues(u"0"_s), BookEditResult::ZeroNumber},
        {"| in the title", bookValues(u"A1"_s, u"上|下"_s), BookEditResult::ForbiddenText},
        {", in the title", bookValues(u"A1"_s, u"上,下"_s), BookEditResult::ForbiddenText},
        {"| in the number", bookValues(u"A|1"_s), BookEditResult::ForbiddenText},
        {"fifteen values", bookValues(u"A1"_s).mid(1), BookEditResult::WriteFailed},
    };
    // Every refusal carries a message and writes nothing, as the empty table after the loop shows.
    // The last case is one value short and fails only at the write.
    for (const auto &c : refused) {
        // Qualified so the call reaches the library function and not the fixture's own addBook
        // member, which name lookup inside the test would find first.
        const BookEditOutcome outcome = songtao::addBook(database, c.values);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_FALSE(outcome.message.isEmpty()) << c.what;
    }
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());

    EXPECT_EQ(songtao::addBook(database, bookValues(u"A1"_s)).result, BookEditResult::Done);
    // The stored row joins its columns with |: the barcode is first, the number second, the title
    // sixth and the shelf fourteenth.
    EXPECT_EQ(tableRows(kBookTable), QStringList{u"978701|A1||||红楼梦||||||||文学(上)||"_s});
    // A second copy under the same number only once the librarian says so.
    const BookEditOutcome asked = songtao::addBook(database, bookValues(u"A1"_s, u"红楼梦二"_s));
    EXPECT_EQ(asked.result, BookEditResult::NumberExists);
    EXPECT_TRUE(asked.message.contains(u"确定"_s));
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
    // The true argument stands for the librarian's confirmation, and only with it does the
    // duplicate go in.
    EXPECT_EQ(songtao::addBook(database, bookValues(u"A1"_s, u"红楼梦二"_s), true).result,
              BookEditResult::Done);
    EXPECT_EQ(tableRows(kBookTable).size(), 2);
}

TEST_F(BookEditTest, ALentBookIsNeitherDeletedNorRenumbered)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    addBook(u"A2"_s, u"西游记"_s);
    addBook(u"A1"_s, u"红楼梦(复本)"_s);
    // A loan row whose second value is 0 counts as returned, so only A2 is lent.
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A2','201401')"_s));
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A1','0')"_s)); // back

    EXPECT_EQ(deleteBook(database, u"A2"_s).result, BookEditResult::Lent);
    EXPECT_EQ(changeBook(database, u"A2"_s, bookValues(u"A9"_s, u"西游记"_s)).result,
              BookEditResult::Lent);
    // Its other details may change.
    EXPECT_EQ(changeBook(database, u"A2"_s, bookValues(u"A2"_s, u"西游记(新版)"_s)).result,
              BookEditResult::Done);
    // Giving A1 a number that another book already has is refused as a duplicate, even though A1
    // is not lent.
    EXPECT_EQ(changeBook(database, u"A1"_s, bookValues(u"A2"_s)).result,
              BookEditResult::NumberExists);
    EXPECT_EQ(deleteBook(database, u"B7"_s).result, BookEditResult::NoSuchBook);
    EXPECT_EQ(changeBook(database, u"B7"_s, bookValues(u"B7"_s)).result,
              BookEditResult::NoSuchBook);

    // Of two books with one number, the first in the table is the one.
    EXPECT_EQ(changeBook(database, u"A1"_s, bookValues(u"A3"_s, u"红楼梦(精装)"_s)).result,
              BookEditResult::Done);
    EXPECT_EQ(deleteBook(database, u"A1"_s).result, BookEditResult::Done);
    QStringList titles;
    for (const QString &row : tableRows(kBookTable))
        titles << row.section(u'|', 1, 1) + u' ' + row.section(u'|', 5, 5);
    EXPECT_EQ(titles, (QStringList{u"A3 红楼梦(精装)"_s, u"A2 西游记(新版)"_s}));
}

} // namespace
