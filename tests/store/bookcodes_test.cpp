#include "store/bookcodes.h"
#include "store/bookstable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/schema.h"
#include "store/tablecheck.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class BookCodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(ensureLibraryTables(database, test::databaseFile()), QStringList());
    }

    void addBook(const QString &number, const QString &title, const QString &barcode)
    {
        QStringList row(kBookFieldCount, QString());
        row[fieldIndex(BookField::BookNumber)] = number;
        row[fieldIndex(BookField::Title)] = title;
        row[fieldIndex(BookField::Barcode)] = barcode;
        ASSERT_TRUE(BooksTable(database).insert(row));
    }

    test::TempFolder folder;
    Database database;
};

// The index must answer exactly what one pass over the table answers,
// whatever the mix of numbers, barcodes, duplicates and empty titles.
TEST_F(BookCodes, AnswerWhatTheTableAnswers)
{
    addBook(u"A1"_s, u"红楼梦"_s, u"978"_s);
    addBook(u"A2"_s, u"西游记"_s, u"978"_s);
    addBook(u"A3"_s, u"水浒传"_s, u"979"_s);
    addBook(u"B1"_s, QString(), u"980"_s); // a number without a title
    addBook(u"B1"_s, u"三国演义"_s, u"980"_s); // the same number again, titled
    addBook(u"C1"_s, u"论语"_s, u"C1"_s); // its own number as its barcode
    addBook(u"D1"_s, u"孟子"_s, u"C1"_s); // carries another book's number
    addBook(u"a1"_s, u"小写"_s, u"x"_s);
    addBook(u"E1"_s, u"诗经"_s, u"981"_s);
    addBook(u"E2"_s, u"楚辞"_s, u"981"_s);
    addBook(u"E3"_s, u"史记"_s, u"981"_s);

    BookCodeIndex index(database);
    for (const QString &code : {u"A1"_s, u"a1"_s, u"978"_s, u"979"_s, u"980"_s, u"B1"_s, u"C1"_s,
                                u"981"_s, u"x"_s, u"nothing"_s, u"红楼梦"_s}) {
        const std::optional<BooksTable::CodeMatch> expected = BooksTable(database).matchCode(code);
        const std::optional<BooksTable::CodeMatch> seen = index.match(code);
        ASSERT_TRUE(expected && seen) << code.toStdString();
        EXPECT_EQ(seen->numberTitle, expected->numberTitle) << code.toStdString();
        EXPECT_EQ(seen->barcodeBooks, expected->barcodeBooks) << code.toStdString();
        EXPECT_EQ(seen->barcodeTitles, expected->barcodeTitles) << code.toStdString();
    }
    // Spot checks that the pass above compared something meaningful.
    EXPECT_EQ(index.match(u"978"_s)->barcodeBooks, QStringList({u"A1"_s, u"A2"_s}));
    EXPECT_EQ(index.match(u"B1"_s)->numberTitle, u"三国演义"_s);
    EXPECT_EQ(index.match(u"C1"_s)->numberTitle, u"论语"_s);
}

// A write to the books (by any path, by another connection, or undone by a
// rollback) is seen at the next lookup; lendings are not books' writes.
TEST_F(BookCodes, FollowEveryChangeOfTheCatalogue)
{
    addBook(u"A1"_s, u"红楼梦"_s, u"978"_s);
    BookCodeIndex index(database);
    ASSERT_EQ(index.match(u"A1"_s)->numberTitle, u"红楼梦"_s);

    const qint64 beforeLending = database.tableStamp(kBookTable);
    ASSERT_TRUE(LentTable(database).insert(u"A1"_s, u"1001"_s));
    EXPECT_EQ(database.tableStamp(kBookTable), beforeLending);
    EXPECT_NE(database.tableStamp(kLentTable), beforeLending);

    addBook(u"A2"_s, u"西游记"_s, u"978"_s);
    EXPECT_EQ(index.match(u"A2"_s)->numberTitle, u"西游记"_s);

    ASSERT_TRUE(database.beginTransaction());
    addBook(u"A3"_s, u"水浒传"_s, {});
    EXPECT_EQ(index.match(u"A3"_s)->numberTitle, u"水浒传"_s);
    ASSERT_TRUE(database.rollbackTransaction());
    EXPECT_EQ(index.match(u"A3"_s)->numberTitle, QString());

    Database other;
    ASSERT_TRUE(other.open(test::databaseFile(), false));
    ASSERT_TRUE(other.execute(u"update "_s + kBookTable + u" set "_s + column::kTitle
                                  + u" = ? where "_s + column::kBookNumber + u" = ?"_s,
                              {u"石头记"_s, u"A1"_s}));
    EXPECT_EQ(index.match(u"A1"_s)->numberTitle, u"石头记"_s);

    ASSERT_TRUE(BooksTable(database).clear());
    EXPECT_EQ(index.match(u"A1"_s)->numberTitle, QString());
    EXPECT_TRUE(index.match(u"978"_s)->barcodeBooks.isEmpty());

    // A reopened file is read afresh even when nothing changed in between.
    addBook(u"Z9"_s, u"庄子"_s, {});
    ASSERT_TRUE(index.match(u"Z9"_s));
    database.close();
    ASSERT_TRUE(other.execute(u"delete from "_s + kBookTable + u" where "_s + column::kBookNumber
                                  + u" = ?"_s,
                              {u"Z9"_s}));
    ASSERT_TRUE(database.open(test::databaseFile(), false));
    EXPECT_EQ(index.match(u"Z9"_s)->numberTitle, QString());
}

} // namespace
