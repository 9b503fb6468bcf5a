/*
 * Checks, without a database, how a reader's three parallel loan strings are split into items,
 * written back and extended by one loan. It also checks how those strings become the rows and the
 * summary line shown at the counter, including strings that are malformed or out of step with each
 * other.
 */
#include "circulation/loandisplay.h"
#include "circulation/loanstrings.h"
#include "store/readerrecord.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

TEST(LoanStrings, ReadingRule)
{
    const struct
    {
        QString text;
        QStringList items;
    } cases[] = {
        {u"0"_s, {u"0"_s}},
        {u""_s, {}},
        {u"A1|"_s, {u"A1"_s}},
        {u"A1|B2|"_s, {u"A1"_s, u"B2"_s}},
        {u"A1||B2|"_s, {u"A1"_s, u""_s, u"B2"_s}},
        {u"A1|B2"_s, {u"A1"_s, u"B2"_s}}, // no closing "|": the tail is still an item
        {u"亅|皘|"_s, {u"亅"_s, u"皘"_s}}, // "|" inside a GBK character is no separator
    };
    for (const auto &c : cases)
        EXPECT_EQ(loanItems(c.text), c.items) << c.text.toStdString();
    // An empty list is written as "0", the same marker a reader record with no loans holds in each
    // of its strings.
    EXPECT_EQ(joinLoanItems({}), u"0"_s);
    EXPECT_EQ(joinLoanItems({u"A1"_s, u"B2"_s}), u"A1|B2|"_s);
}

TEST(LoanStrings, AppendingTestsEachStringForTheMarkerOnItsOwn)
{
    // All three strings hold "0", so the first loan replaces the marker instead of being appended
    // after it.
    ReaderRecord reader{u"班"_s, u"名"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s};
    LoanStrings first = withLoanAppended(reader, u"A1"_s, u"2016年3月21日"_s, u"红楼梦"_s);
    EXPECT_EQ(first, (LoanStrings{u"A1|"_s, u"2016年3月21日|"_s, u"红楼梦|"_s}));

    reader.bookNumbers = first.bookNumbers;
    reader.lendingDates = first.dates;
    // Only the title string is reset to "0", so it starts afresh while the other two strings are
    // appended to. The bars inside the new title become full-width.
    reader.titles = u"0"_s;
    EXPECT_EQ(withLoanAppended(reader, u"B2"_s, u"2016年5月5日"_s, u"西|游|记"_s),
              (LoanStrings{u"A1|B2|"_s, u"2016年3月21日|2016年5月5日|"_s, u"西｜游｜记|"_s}));
}

// A string written elsewhere without its last "|" still reads as its items;
// a loan added to it keeps them apart (it ran into the last one: "A1B2|").
TEST(LoanStrings, AppendingAfterAStringWithoutItsLastSeparatorKeepsTheItemsApart)
{
    const ReaderRecord reader{u"班"_s, u"名"_s, u"1"_s, u"A1"_s, u"2016年3月21日"_s, u"红楼梦"_s};
    const LoanStrings next = withLoanAppended(reader, u"B2"_s, u"2016年5月5日"_s, u"西游记"_s);
    EXPECT_EQ(next,
              (LoanStrings{u"A1|B2|"_s, u"2016年3月21日|2016年5月5日|"_s, u"红楼梦|西游记|"_s}));
    EXPECT_EQ(loanItems(next.bookNumbers), (QStringList{u"A1"_s, u"B2"_s}));
}

// The due date is five days after the lending date, with month ends and the 2016 leap day
// following the calendar. For example, 29 December plus 5 days gives 3 January. Days left is the
// due date minus today, so a loan due on 26 March and seen on 28 March shows -2. An unreadable
// date leaves both fields empty.
TEST(LoanDisplay, DueDatesAndDaysLeftFollowTheCalendar)
{
    const struct
    {
        QString lent;
        QDate today;
        QString due;
        QString daysLeft;
    } cases[] = {
        {u"2016年3月21日"_s, QDate(2016, 3, 21), u"2016年3月26日"_s, u"5"_s},
        {u"2016年3月21日"_s, QDate(2016, 3, 26), u"2016年3月26日"_s, u"0"_s},
        {u"2016年3月21日"_s, QDate(2016, 3, 28), u"2016年3月26日"_s, u"-2"_s},
        {u"2015年2月28日"_s, QDate(2015, 2, 28), u"2015年3月5日"_s, u"5"_s},
        {u"2016年2月28日"_s, QDate(2016, 2, 28), u"2016年3月4日"_s, u"5"_s},
        {u"2016年12月29日"_s, QDate(2017, 1, 1), u"2017年1月3日"_s, u"2"_s},
        {u"2016-3-21"_s, QDate(2016, 3, 21), u"2016年3月26日"_s, u"5"_s},
        {u"昨天"_s, QDate(2016, 3, 21), u""_s, u""_s},
    };
    for (const auto &c : cases) {
        const ReaderRecord reader{u"班"_s, u"名"_s, u"1"_s, u"A1|"_s, c.lent + u'|', u"书|"_s};
        const QList<LoanRow> rows = loanRows(reader, c.today);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0], (LoanRow{u"A1"_s, u"书"_s, c.lent, c.due, c.daysLeft}))
            << c.lent.toStdString();
    }
}

TEST(LoanDisplay, BrokenStoredStringsShowWhatTheyHold)
{
    // Imported readers may have strings whose items do not line up.
    const ReaderRecord reader{u""_s,      u"名"_s, u"1"_s, u"A1|B2|C3|"_s, u"2016年3月21日|"_s,
                              u"甲|乙|"_s};
    // Book numbers beyond the dates and titles still get a row, with the missing fields left
    // empty. The summary counts whatever number of rows is passed in, and an empty class shows
    // nothing after its label.
    const QList<LoanRow> rows = loanRows(reader, QDate(2016, 3, 21));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (LoanRow{u"B2"_s, u"乙"_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(rows[2], (LoanRow{u"C3"_s, u""_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(readerSummary(reader, rows.size()), u"班别：  姓名：名  已借图书：3 本"_s);

    const ReaderRecord none{u"一班"_s, u"名"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s};
    EXPECT_TRUE(loanRows(none, QDate(2016, 3, 21)).isEmpty());
    EXPECT_EQ(readerSummary(none, 0), u"班别：一班  姓名：名  已借图书：0 本"_s);
}

} // namespace
