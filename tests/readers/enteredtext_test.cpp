// Control characters and overlong values, wherever a librarian types a key
// or a name: the book form, the reader's register and edit, the scan box,
// the new school year's classes. Each is refused with the column named,
// and nothing is written.
#include "catalogue/bookedit.h"
#include "common/cleankey.h"
#include "readers/readeredit.h"
#include "readers/readerregister.h"
#include "readers/schoolyear.h"
#include "stocktake/stocktaking.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class EnteredText : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addReader(u"一年级"_s, u"甲"_s, u"R1"_s);
    }
};

QStringList bookValues(const QString &number, const QString &title)
{
    QStringList values(kBookFieldCount);
    values[fieldIndex(BookField::BookNumber)] = number;
    values[fieldIndex(BookField::Title)] = title;
    return values;
}

TEST_F(EnteredText, ControlCharactersInKeysAndNamesAreRefusedEverywhere)
{
    const QList<QChar> controls = {QChar(0x00),   QChar(0x01),  u'\t',       u'\n',
                                   u'\v',         u'\f',        u'\r',       QChar(0x1C),
                                   QChar(0x1F),   QChar(0x7F),  QChar(0x85), QChar(0x9F),
                                   QChar(0x2028), QChar(0x2029)};
    const QStringList booksBefore = tableRows(kBookTable);
    const QStringList readersBefore = tableRows(kReaderTable);
    for (const QChar c : controls) {
        const QString with = u"一"_s + c + u"班"_s;
        const std::string shown = "U+" + QString::number(c.unicode(), 16).toStdString();

        EXPECT_EQ(textRefusal(with, u"班别"_s), u"班别中不能有换行、制表符等控制字符"_s) << shown;
        EXPECT_EQ(songtao::addBook(database, bookValues(u"B"_s + c + u'1', u"书"_s)).message,
                  u"图书编号中不能有换行、制表符等控制字符"_s)
            << shown;
        EXPECT_EQ(songtao::addBook(database, bookValues(u"B1"_s, with)).message,
                  u"书名中不能有换行、制表符等控制字符"_s)
            << shown;

        const ReaderEditOutcome edited =
            editReader(database, u"R1"_s, ReaderChange{with, {}, {}, {}, {}});
        EXPECT_EQ(edited.result, ReaderEditResult::ForbiddenText) << shown;
        EXPECT_EQ(
            editReader(database, u"R1"_s, ReaderChange{{}, {}, u"R"_s + c + u'2', {}, {}}).result,
            ReaderEditResult::ForbiddenText)
            << shown;

        ReaderRegister(database, dialogs).add(u"一年级"_s, with, u"R9"_s);
        EXPECT_EQ(dialogs.noticeTexts().value(dialogs.noticeTexts().size() - 1),
                  u"姓名中不能有换行、制表符等控制字符"_s)
            << shown;

        EXPECT_FALSE(scanCodeRefusal(u"B"_s + c + u'1').isEmpty()) << shown;

        QList<ClassMove> plan = *planSchoolYear(database);
        ASSERT_EQ(plan.size(), 1);
        plan[0].to = with;
        const SchoolYearOutcome promoted = applySchoolYear(session, clock, plan);
        EXPECT_EQ(promoted.result, SchoolYearResult::ForbiddenClass) << shown;
    }
    // A scanner's line end, and blanks around a name, are no part of it.
    EXPECT_TRUE(scanCodeRefusal(u"B1\r\n"_s).isEmpty());
    EXPECT_TRUE(textRefusal(u"一年级 1班"_s, u"班别"_s).isEmpty());
    EXPECT_EQ(tableRows(kBookTable), booksBefore);
    EXPECT_EQ(tableRows(kReaderTable), readersBefore);
}

TEST_F(EnteredText, TypedValuesStopAtTheImportsCap)
{
    const QString longest(kMaxTextCharacters, u'书');
    const QString tooLong = longest + u'书';
    EXPECT_EQ(songtao::addBook(database, bookValues(u"B1"_s, tooLong)).message,
              u"书名超过 4000 字"_s);
    EXPECT_EQ(editReader(database, u"R1"_s, ReaderChange{{}, tooLong, {}, {}, {}}).result,
              ReaderEditResult::ForbiddenText);
    EXPECT_FALSE(scanCodeRefusal(tooLong).isEmpty());
    EXPECT_EQ(songtao::addBook(database, bookValues(u"B1"_s, longest)).result,
              BookEditResult::Done);
    EXPECT_EQ(editReader(database, u"R1"_s, ReaderChange{{}, longest, {}, {}, {}}).result,
              ReaderEditResult::Changed);
}

// A file from before control characters were refused may hold a class
// such as "\x01" "0", the very name a promotion once parked 一年级 under
// on its way to 二年级: that class neither takes in a moving class nor
// moves with it.
TEST_F(EnteredText, APromotionNeverMergesAClassOfControlCharactersFromAnOlderFile)
{
    addReader(u"\u00010"_s, u"乙"_s, u"R2"_s);
    const std::optional<QList<ClassMove>> plan = planSchoolYear(database);
    ASSERT_TRUE(plan);
    ASSERT_TRUE(applySchoolYear(session, clock, *plan).applied);
    EXPECT_EQ(tableRows(kReaderTable),
              (QStringList{u"二年级|甲|R1|0|0|0"_s, u"\u00010|乙|R2|0|0|0"_s}));
}

} // namespace
