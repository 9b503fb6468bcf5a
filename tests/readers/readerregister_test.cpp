/*
 * Tests the reader register's lookup, list, view, delete and add calls against the fixture
 * database, and the in-memory filter and class list that work on rows already read.
 * ReaderRegisterTest builds its ReaderRegister on the fixture's `database` and `dialogs`, so every
 * notice or confirmation the register shows is read back from `dialogs` in the order it was shown.
 * Readers are seeded with addReader, and results are checked either through the returned outcome
 * flags or through tableRows, which joins each stored field with '|'. Dropping 读者数据 is used to
 * show how each call reports a failed query.
 */
#include "readers/readerregister.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class ReaderRegisterTest : public test::LibraryFixture
{
protected:
    // Built from the fixture's members, so tests see its notices in `dialogs` and its writes in
    // `database`.
    ReaderRegister readers{database, dialogs};
};

TEST_F(ReaderRegisterTest, LookupKeepsSixNamedFieldsEvenWithCommas)
{
    // The arguments are class, name, card, then the three loan strings, each holding commas or
    // pipes, so a lookup that split the row on either would fail the comparison below.
    addReader(u"初一,3班"_s, u"张,三"_s, u"2014,01"_s, u"A1|"_s, u"2016年3月21日|"_s, u"红楼梦|"_s);
    const auto found = lookupReader(database, u"2014,01"_s);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found,
              (ReaderRecord{u"初一,3班"_s, u"张,三"_s, u"2014,01"_s, u"A1|"_s, u"2016年3月21日|"_s,
                            u"红楼梦|"_s}));

    // Unknown, case-different and empty card numbers find nothing.
    for (const QString &card : {u"2014,02"_s, u""_s})
        EXPECT_FALSE(lookupReader(database, card).has_value());
    // With "A1" stored, "a1" still finds nothing: card numbers are matched case-sensitively.
    addReader(u"班"_s, u"名"_s, u"A1"_s);
    EXPECT_FALSE(lookupReader(database, u"a1"_s).has_value());
}

TEST_F(ReaderRegisterTest, ListShowsRawLoanStringsAndCount)
{
    // An empty table gives a present, empty list; only a failed query, as after the drop at the
    // end, gives no value at all.
    EXPECT_EQ(readReaderList(database)->size(), 0);
    EXPECT_EQ(readerCountText(0), u"当前读者数量：0个"_s);

    addReader(u"一班"_s, u"甲"_s, u"1"_s);
    addReader(u"二班"_s, u"乙"_s, u"2"_s, u"A1|B2|"_s, u"d|d|"_s, u"t|t|"_s);
    const auto rows = readReaderList(database);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).number, 1);
    EXPECT_EQ(rows->at(0).booksOut, u""_s);
    EXPECT_EQ(rows->at(1).number, 2);
    EXPECT_EQ(rows->at(1).className, u"二班"_s);
    EXPECT_EQ(rows->at(1).name, u"乙"_s);
    EXPECT_EQ(rows->at(1).cardNumber, u"2"_s);
    EXPECT_EQ(rows->at(1).booksOut, u"A1|B2|"_s);
    EXPECT_EQ(readerCountText(rows->size()), u"当前读者数量：2个"_s);

    // With the table gone the query fails, and the list reports it as no value rather than as zero
    // readers.
    ASSERT_TRUE(database.execute(u"DROP TABLE 读者数据"_s));
    EXPECT_FALSE(readReaderList(database).has_value());
}

TEST_F(ReaderRegisterTest, ViewFillsOnlyForAKnownCard)
{
    addReader(u"一班"_s, u"甲"_s, u"201409001"_s);
    RegisterOutcome outcome;
    // An empty card is refused before any lookup and asks for the card box to take focus; the
    // unknown card below only shows a notice.
    EXPECT_FALSE(readers.view(u""_s, outcome).has_value());
    EXPECT_TRUE(outcome.focusCardBox);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请输入借书证号"_s});

    dialogs.clear();
    outcome = {};
    EXPECT_FALSE(readers.view(u"201409002"_s, outcome).has_value());
    EXPECT_FALSE(outcome.focusCardBox);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"无该借书证号"_s});

    dialogs.clear();
    const auto reader = readers.view(u"201409001"_s, outcome);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(reader->name, u"甲"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ReaderRegisterTest, DeleteRefusesReadersWithBooksOutAndAsksFirst)
{
    addReader(u"一班"_s, u"有书"_s, u"1"_s, u"A1|"_s, u"2016年3月21日|"_s, u"书|"_s);
    // Reader 2's book-number loan string is "0", as for a reader with nothing out, while the date
    // and title strings still hold leftovers.
    addReader(u"一班"_s, u"无书"_s, u"2"_s, u"0"_s, u"残留|"_s, u"残留|"_s);

    // Three refusals in order: no card, unknown card 3 (named in the notice), and reader 1 with
    // "A1|" out, the last shown under the 警告 title.
    EXPECT_TRUE(readers.remove(u""_s).focusCardBox);
    EXPECT_FALSE(readers.remove(u"3"_s).refillList);
    EXPECT_FALSE(readers.remove(u"1"_s).refillList);
    EXPECT_EQ(dialogs.noticeTexts(),
              (QStringList{u"请输入借书证号"_s, u"不存在以下借书证号3"_s,
                           u"该读者有图书未还，不能删除！"_s}));
    EXPECT_EQ(dialogs.shown().last().title, u"警告"_s);

    dialogs.clear();
    // Answers are used in order, so the first removal is cancelled and the second confirmed.
    dialogs.answerConfirmations({false, true});
    EXPECT_FALSE(readers.remove(u"2"_s).refillList); // cancelled
    EXPECT_EQ(tableRows(kReaderTable).size(), 2);
    // Only the book-number loan string decides: the others may hold leftovers.
    EXPECT_TRUE(readers.remove(u"2"_s).refillList);
    EXPECT_EQ(dialogs.shown().at(0).text, u"确定要删除读者吗？ 2"_s);
    EXPECT_EQ(dialogs.shown().at(0).title, u"提示"_s);
    // tableRows adds a '|' between fields, so the stored "A1|" shows as "A1||".
    EXPECT_EQ(tableRows(kReaderTable), QStringList{u"一班|有书|1|A1||2016年3月21日||书|"_s});
}

TEST_F(ReaderRegisterTest, AddChecksCompletenessAndDuplicates)
{
    addReader(u"一班"_s, u"甲"_s, u"A1"_s);
    // A single blank field of the three is enough to refuse; "a1" is accepted beside "A1" because
    // uniqueness is case-sensitive, and the quote and comment marks are stored exactly as typed.
    const struct
    {
        QString className, name, card;
        bool added;
        QString message;
    } cases[] = {
        {u""_s, u"乙"_s, u"A2"_s, false, u"请输入完整的读者信息"_s},
        {u"二班"_s, u""_s, u"A2"_s, false, u"请输入完整的读者信息"_s},
        {u"二班"_s, u"乙"_s, u""_s, false, u"请输入完整的读者信息"_s},
        {u"二班"_s, u"乙"_s, u"A1"_s, false, u"已读者人使用以下借书证号：A1"_s},
        {u"二班"_s, u"乙"_s, u"a1"_s, true, {}},
        {u"三,班"_s, u"O'Neil"_s, u"x'); --"_s, true, {}},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        EXPECT_EQ(readers.add(c.className, c.name, c.card).refillList, c.added)
            << c.card.toStdString();
        EXPECT_EQ(dialogs.noticeTexts(),
                  c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
    EXPECT_EQ(tableRows(kReaderTable),
              (QStringList{u"一班|甲|A1|0|0|0"_s, u"二班|乙|a1|0|0|0"_s,
                           u"三,班|O'Neil|x'); --|0|0|0"_s}));

    ASSERT_TRUE(database.execute(u"DROP TABLE 读者数据"_s));
    dialogs.clear();
    // When the duplicate check's query fails, add neither refills the list nor shows any notice.
    EXPECT_FALSE(readers.add(u"班"_s, u"名"_s, u"B1"_s).refillList); // query fails: no message
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(FilterReadersTest, FindsByNameClassOrCardNumber)
{
    // filterReaders matches class, name and card number but never the loan string, trims blanks
    // around the text, and folds case only for ASCII letters.
    const QList<ReaderListRow> all{
        {1, u"初一3班"_s, u"张三"_s, u"2014001"_s, {}},
        {2, u"初二1班"_s, u"李四"_s, u"AB17"_s, u"A1|"_s},
        {3, u"高一2班"_s, u"Anna"_s, u"2015003"_s, {}},
    };
    const struct
    {
        QString text;
        QList<int> numbers; // the list numbers of the readers found
    } cases[] = {
        {u""_s, {1, 2, 3}}, {u"  "_s, {1, 2, 3}}, {u"张"_s, {1}}, // a name
        {u"初"_s, {1, 2}}, // a class
        {u"0030"_s, {}}, // digits spanning no single value
        {u"01"_s, {1, 3}}, // inside card numbers
        {u" 李四 "_s, {2}}, // blanks around it ignored
        {u"ab"_s, {2}}, // ASCII letters regardless of case
        {u"ANN"_s, {3}},    {u"Ａ"_s, {}}, // a full-width letter is another character
        {u"A1"_s, {}}, // the loan string is not searched
        {u"王"_s, {}},
    };
    for (const auto &c : cases) {
        QList<int> numbers;
        for (const ReaderListRow &row : filterReaders(all, c.text))
            numbers << row.number;
        EXPECT_EQ(numbers, c.numbers) << c.text.toStdString();
    }

    // A class narrows first, exactly; the text then searches within it.
    const auto numbersOf = [&all](const QString &text, const QString &className) {
        QList<int> numbers;
        for (const ReaderListRow &row : filterReaders(all, text, className))
            numbers << row.number;
        return numbers;
    };
    // The class is matched whole before the text is applied; an empty text keeps every reader of
    // that class.
    EXPECT_EQ(numbersOf({}, u"初二1班"_s), QList<int>{2});
    EXPECT_EQ(numbersOf(u"初"_s, u"高一2班"_s), QList<int>{});
    EXPECT_EQ(numbersOf(u"an"_s, u"高一2班"_s), QList<int>{3});
    EXPECT_EQ(numbersOf({}, u"初二"_s), QList<int>{}); // part of a class is no class
    // Duplicates are dropped: six rows of three classes give three entries.
    EXPECT_EQ(readerClasses(all + all), (QStringList{u"初一3班"_s, u"初二1班"_s, u"高一2班"_s}));
    // The class filter lists the classes in school-year order, not as they
    // stand in the register.
    const QList<ReaderListRow> unordered{{1, u"高一2班"_s, u"甲"_s, u"1"_s, {}},
                                         {2, u"初一10班"_s, u"乙"_s, u"2"_s, {}},
                                         {3, u"六年级1班"_s, u"丙"_s, u"3"_s, {}},
                                         {4, u"初一3班"_s, u"丁"_s, u"4"_s, {}}};
    // Primary grades come before 初一 and 初一 before 高一, and class numbers compare as numbers, so 3班
    // precedes 10班, which plain text order would reverse.
    EXPECT_EQ(readerClasses(unordered),
              (QStringList{u"六年级1班"_s, u"初一3班"_s, u"初一10班"_s, u"高一2班"_s}));
}

} // namespace
