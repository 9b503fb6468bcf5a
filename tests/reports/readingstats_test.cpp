/*
 * Tests the reading statistics: the term range for a day, the reading of stored lending dates into
 * day numbers, and the splitting of a borrower text into class and name. It then runs readingStats
 * over a seeded report table. Each figure readingStats gives is checked against a count the test
 * makes itself in SQL, matching exact stored date texts, so the check never relies on the date
 * reading under test. Renewals are seeded in a fixture of their own and must be counted beside
 * lendings, and a missing report table must give no statistic at all.
 */
#include "common/datetimetext.h"
#include "common/gbk.h"
#include "reports/readingstats.h"
#include "store/lendingday.h"
#include "store/readerrecord.h"
#include "store/renewalstable.h"
#include "support/libraryfixture.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// January and February belong to the term that began the previous September, so 2016-02-29 gives
// 2015-09-01. The range always ends on the given day itself.
TEST(ReadingStatsRange, TheTermBeginsOnTheFirstOfSeptemberOrMarch)
{
    const struct
    {
        QDate today;
        QDate from;
    } cases[] = {
        {QDate(2016, 3, 21), QDate(2016, 3, 1)},  {QDate(2016, 3, 1), QDate(2016, 3, 1)},
        {QDate(2016, 2, 29), QDate(2015, 9, 1)},  {QDate(2016, 1, 1), QDate(2015, 9, 1)},
        {QDate(2016, 8, 31), QDate(2016, 3, 1)},  {QDate(2016, 9, 1), QDate(2016, 9, 1)},
        {QDate(2016, 12, 31), QDate(2016, 9, 1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(currentTerm(c.today), (DateRange{c.from, c.today}))
            << c.today.toString().toStdString();
}

// Lendings are picked by the day LendingDays reads from a stored date text;
// it must read each text as the program's date reader does.
TEST(LendingDay, IsReadAsThePagesReadDates)
{
    // One LendingDays serves every case, so what it remembers from earlier texts carries into
    // later ones.
    LendingDays days;
    const struct
    {
        QString text;
        qint64 day; // -1: no day
    } cases[] = {
        {u"2016年3月21日"_s, 20160321},
        {u"2016年12月1日"_s, 20161201},
        {u"0099年1月1日"_s, -1}, // before the first date the reader knows
        {u"2016年2月30日"_s, -1},
        {u"2016年13月1日"_s, -1},
        {u"２０１６年３月２１日"_s, 20160321}, // full-width digits
        {u"2016-03-21"_s, 20160321},
        {u"2016/3/21 15:40"_s, 20160321},
        {u"2016年3月21日15时40分"_s, 20160321},
        {u"12016年3月21日"_s, -1},
        {u"2016年3月21日x"_s, -1},
        {u"不详"_s, -1},
        {u""_s, -1},
    };
    for (const auto &c : cases) {
        // The text is handed over as GBK bytes. A day is year * 10000 + month * 100 + day, so
        // 2016年3月21日 gives 20160321.
        const int day = days.dayOf(toGbk(c.text));
        EXPECT_EQ(day == LendingDays::kNoDay ? -1 : day, c.day) << c.text.toStdString();
        // A text not in lending's own form is read once and then remembered.
        EXPECT_EQ(days.dayOf(toGbk(c.text)), day) << c.text.toStdString();
        // The same text goes through parseDateTimeText and is reduced to the same number, so both
        // readers must agree on every case.
        const QDateTime read = parseDateTimeText(c.text);
        // A text that parseDateTimeText rejects comes back as invalidDateTime and maps to -1, just
        // as kNoDay does.
        const qint64 expected = read == invalidDateTime()
            ? -1
            : read.date().year() * 10000 + read.date().month() * 100 + read.date().day();
        EXPECT_EQ(expected, c.day) << c.text.toStdString();
    }
}

TEST(BorrowerSplit, TheRegisterTellsWhereTheClassEnds)
{
    const QList<ReaderRecord> readers = {
        {u"初一(3)班"_s, u"张三"_s, u"1"_s, {}, {}, {}},
        {u"初二 (1)班"_s, u"王五"_s, u"3"_s, {}, {}, {}},
        {u""_s, u"赵六"_s, u"4"_s, {}, {}, {}},
        {u"初一(3)班"_s, u"Anna Li"_s, u"7"_s, {}, {}, {}},
        {u"初二"_s, u"甲"_s, u"8"_s, {}, {}, {}},
    };
    // The third field of an expected Borrower is the reader's position in this list (张三 0, 王五 1,
    // 赵六 2, Anna Li 3, 甲 4). It is left out where no registered reader matches.
    const LendingAttribution split(readers, {});
    const struct
    {
        QString borrower;
        Borrower expected;
    } cases[] = {
        {u"初一(3)班 张三"_s, {u"初一(3)班"_s, u"张三"_s, 0}},
        {u"初二 (1)班 王五"_s, {u"初二 (1)班"_s, u"王五"_s, 1}}, // a class with a space
        {u"初二 (1)班 新生"_s, {u"初二 (1)班"_s, u"新生"_s}}, // not registered, class known
        {u"初一(3)班 Anna Li"_s, {u"初一(3)班"_s, u"Anna Li"_s, 3}}, // a name with a space
        {u"初一(3)班 Tom Li"_s, {u"初一(3)班"_s, u"Tom Li"_s}},
        {u"初三(2)班 离校生"_s, {u"初三(2)班"_s, u"离校生"_s}}, // class no longer registered
        {u" 赵六"_s, {kUnknownClass, u"赵六"_s, 2}}, // registered without a class
        {u"   钱八"_s, {kUnknownClass, u"钱八"_s}}, // a blank class
        {u"无名氏"_s, {kUnknownClass, u"无名氏"_s}}, // no space: no class to tell
        {u""_s, {kUnknownClass, u""_s}},
    };
    // Known classes let the split find where the class ends even when the class or the name holds
    // a space. A leading space, or no space at all, gives kUnknownClass with the text as the name.
    for (const auto &c : cases)
        EXPECT_EQ(split.borrowerOf(c.borrower, 0), c.expected) << c.borrower.toStdString();
    // A card that names a registered reader decides; one that names nobody
    // leaves it to the text.
    EXPECT_EQ(split.borrowerOf(u"初一(3)班 张三"_s, 0, u"8"_s), (Borrower{u"初二"_s, u"甲"_s, 4}));
    EXPECT_EQ(split.borrowerOf(u"初一(3)班 张三"_s, 0, u"99"_s),
              (Borrower{u"初一(3)班"_s, u"张三"_s, 0}));
}

// Lendings spread over two school years: every third day from 1 January 2015,
// thirteen books (two titles held in two copies each), borrowers of every
// kind. Each figure is checked against a count of the test's own.
class ReadingStatsTest : public test::LibraryFixture
{
protected:
    // Borrower texts by the class they must be counted under.
    const QList<std::pair<QString, QStringList>> borrowersByClass = {
        {u"初一(3)班"_s, {u"初一(3)班 张三"_s, u"初一(3)班 李四"_s, u"初一(3)班 Anna Li"_s}},
        {u"初二 (1)班"_s, {u"初二 (1)班 王五"_s, u"初二 (1)班 新生"_s}},
        {u"初三(2)班"_s, {u"初三(2)班 离校生"_s}},
        {kUnknownClass, {u" 赵六"_s, u"无名氏"_s}},
    };

    // Seven registered readers. 陈七 and 孙九 appear in no borrower text, while 新生, 离校生 and 无名氏 borrow
    // without being registered.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"1"_s);
        addReader(u"初一(3)班"_s, u"李四"_s, u"2"_s);
        addReader(u"初一(3)班"_s, u"Anna Li"_s, u"7"_s);
        addReader(u"初一(3)班"_s, u"陈七"_s, u"5"_s); // never borrows
        addReader(u"初二 (1)班"_s, u"王五"_s, u"3"_s);
        addReader(u""_s, u"赵六"_s, u"4"_s);
        addReader(u""_s, u"孙九"_s, u"9"_s); // never borrows, no class

        // Flattened in class order into eight texts, indexed 0 to 7.
        QStringList borrowers;
        for (const auto &[className, texts] : borrowersByClass)
            borrowers << texts;
        const QDate first(2015, 1, 1);
        ASSERT_TRUE(database.beginTransaction());
        // i runs from 0 to 259, so the last lending falls 777 days after 1 January 2015, on 16
        // February 2017 (2015 has 365 days, 2016 has 366).
        for (int i = 0; i < 260; ++i) {
            const QDate day = first.addDays(3 * i);
            // Stepping by 7 modulo 13 reaches all thirteen books, since 7 and 13 share no factor.
            const int book = (i * 7) % 13;
            // Zero-padded to two digits (book 4 gives B04), so text order of book numbers matches
            // numeric order.
            const QString number = u"B%1"_s.arg(book, 2, 10, QChar(u'0'));
            // Books 0 and 2 are 西游记 and books 1 and 3 are 红楼梦; every other book has a title of its
            // own.
            const QString title =
                book < 4 ? (book % 2 ? u"红楼梦"_s : u"西游记"_s) : u"书%1"_s.arg(book);
            // The first column is the lending's year. The borrower index (i * 5) % 8 cycles
            // through all eight texts, since 5 and 8 share no factor.
            ASSERT_TRUE(database.execute(u"insert into 借阅报表 values(?,?,?,?,?,'')"_s,
                                         {QString::number(day.year()), number, title,
                                          borrowers[(i * 5) % borrowers.size()], dateText(day)}));
        }
        ASSERT_TRUE(database.commitTransaction());
        // A date nobody can read counts on no day.
        ASSERT_TRUE(database.execute(
            u"insert into 借阅报表 values('2016','B01','西游记','初一(3)班 张三','不详','')"_s));
    }

    // The lendings of the range with `condition` on their row, counted
    // by SQL over the stored date texts of every day in the range.
    qint64 count(const DateRange &range, const QString &condition = u"1 = 1"_s,
                 const QStringList &values = {})
    {
        // Expected counts match the stored text exactly against each day's dateText, so a date
        // such as 不详 can never be counted.
        QStringList days;
        for (QDate day = range.from; day <= range.to; day = day.addDays(1))
            days << dateText(day);
        QString marks = u"?"_s.repeated(days.size());
        for (qsizetype i = marks.size() - 1; i > 0; --i)
            marks.insert(i, u',');
        // The day values fill the in-list first and `values` follow, so the markers of `condition`
        // must come after the list.
        const auto counted =
            database.queryInteger(u"select count(*) from 借阅报表 where 借书日期 in ("_s + marks
                                      + u") and ("_s + condition + u')',
                                  days + values);
        EXPECT_TRUE(counted.has_value());
        // A failed query returns -1, so the caller's comparison fails too.
        return counted.value_or(-1);
    }
};

TEST_F(ReadingStatsTest, EveryFigureIsTheCountOfItsLendings)
{
    // An autumn term, a range wider than all the data, part of one month, and the single day
    // 2015-01-04, which holds only lending i = 1.
    for (const DateRange range : {DateRange{QDate(2015, 9, 1), QDate(2016, 2, 29)},
                                  DateRange{QDate(2015, 1, 1), QDate(2017, 12, 31)},
                                  DateRange{QDate(2016, 3, 1), QDate(2016, 3, 21)},
                                  DateRange{QDate(2015, 1, 4), QDate(2015, 1, 4)}}) {
        SCOPED_TRACE(range.from.toString().toStdString() + " " + range.to.toString().toStdString());
        const auto stats = readingStats(database, range);
        ASSERT_TRUE(stats.has_value());
        EXPECT_EQ(stats->lendings, count(range));

        int sum = 0;
        for (const BookLendings &book : stats->books) {
            EXPECT_EQ(book.lendings, count(range, u"图书编号 = ?"_s, {book.bookNumber}));
            sum += book.lendings;
        }
        EXPECT_EQ(sum, stats->lendings);
        // Books must come by lendings descending, and ties by book number ascending.
        for (qsizetype i = 1; i < stats->books.size(); ++i) {
            const BookLendings &a = stats->books[i - 1], &b = stats->books[i];
            EXPECT_TRUE(a.lendings > b.lendings
                        || (a.lendings == b.lendings && a.bookNumber < b.bookNumber));
        }
        sum = 0;
        for (const TitleLendings &title : stats->titles) {
            EXPECT_EQ(title.lendings, count(range, u"书名 = ?"_s, {title.title}));
            sum += title.lendings;
        }
        EXPECT_EQ(sum, stats->lendings);

        QHash<QString, int> classLendings;
        for (const ClassLendings &entry : stats->classes)
            classLendings.insert(entry.className, entry.lendings);
        // A class's figure is the sum over the texts listed for it, so the unregistered 新生 and 离校生
        // count under the class their text names.
        for (const auto &[className, texts] : borrowersByClass) {
            qint64 expected = 0;
            for (const QString &text : texts)
                expected += count(range, u"借阅者 = ?"_s, {text});
            EXPECT_EQ(classLendings.value(className), expected) << className.toStdString();
        }
        EXPECT_EQ(stats->classes.constLast().className, kUnknownClass);

        for (const ReaderLendings &reader : stats->readers) {
            // An unknown class is rebuilt as an empty class, which gives the stored text " 赵六"
            // with its leading space.
            const QString text = (reader.className == kUnknownClass ? QString() : reader.className)
                + u' ' + reader.name;
            // 无名氏 was stored with no space at all, so its text is the bare name.
            const qint64 expected = reader.name == u"无名氏"_s
                ? count(range, u"借阅者 = ?"_s, {reader.name})
                : count(range, u"借阅者 = ?"_s, {text});
            EXPECT_EQ(reader.lendings, expected) << text.toStdString();
        }

        // Each month is clipped to the range. For 1 to 21 March 2016, March counts only those 21
        // days.
        for (const MonthLendings &month : stats->months) {
            const DateRange days{std::max(month.month, range.from),
                                 std::min(month.month.addMonths(1).addDays(-1), range.to)};
            EXPECT_EQ(month.lendings, count(days)) << month.month.toString().toStdString();
        }
        // Months run from the first month of the range to its last, so a single-day range has
        // January 2015 at both ends.
        EXPECT_EQ(stats->months.constFirst().month,
                  QDate(range.from.year(), range.from.month(), 1));
        EXPECT_EQ(stats->months.constLast().month, QDate(range.to.year(), range.to.month(), 1));

        QStringList idle;
        for (const IdleReader &reader : stats->idle)
            idle << reader.cardNumber;
        // Idle readers are registered cards whose own text lent nothing in the range. Pupils
        // without a class have their text built with a leading space.
        QStringList expectedIdle;
        for (const auto &[card, text] : {std::pair{u"1"_s, u"初一(3)班 张三"_s},
                                         {u"2"_s, u"初一(3)班 李四"_s},
                                         {u"7"_s, u"初一(3)班 Anna Li"_s},
                                         {u"5"_s, u"初一(3)班 陈七"_s},
                                         {u"3"_s, u"初二 (1)班 王五"_s},
                                         {u"4"_s, u" 赵六"_s},
                                         {u"9"_s, u" 孙九"_s}})
            if (count(range, u"借阅者 = ?"_s, {text}) == 0)
                expectedIdle << card;
        // Sorted on both sides, since the order of the idle list is not what is checked here.
        idle.sort();
        expectedIdle.sort();
        EXPECT_EQ(idle, expectedIdle);
    }
}

TEST_F(ReadingStatsTest, ClassesCountReadersAndBorrowersAndKeepTheUnknown)
{
    const auto stats = readingStats(database, {QDate(2015, 1, 1), QDate(2017, 12, 31)});
    ASSERT_TRUE(stats.has_value());
    QStringList rows;
    for (const ClassLendings &entry : stats->classes)
        rows << u"%1 %2 %3"_s.arg(entry.className).arg(entry.borrowers).arg(entry.readers);
    // Over the whole time every borrower text has lent something. Classes
    // in school-year order.
    EXPECT_EQ(rows,
              (QStringList{u"初一(3)班 3 4"_s, u"初二 (1)班 2 1"_s, u"初三(2)班 1 0"_s,
                           u"未知班级 2 2"_s}));
    // The unreadable date counts nowhere, and nothing else is left out.
    EXPECT_EQ(stats->lendings, 260);
    EXPECT_EQ(topReaders(stats->readers, u"初二 (1)班"_s, 1).size(), 1);
    // Over all classes only eight borrower texts exist, so a limit of 20 yields 8.
    EXPECT_EQ(topReaders(stats->readers, {}, 20).size(), 8);
    EXPECT_EQ(stats->idle.size(), 2); // 陈七 and 孙九
    EXPECT_EQ(stats->idle.constLast().className, kUnknownClass);
}

// A renewal is counted on the day it was made, for the book, its title, the
// reader's class of today and the month, and never as a lending.
class ReadingStatsRenewals : public test::LibraryFixture
{ };

TEST_F(ReadingStatsRenewals, AreCountedBesideTheLendingsNeverAsOne)
{
    addReader(u"初一(3)班"_s, u"张三"_s, u"1"_s);
    addReader(u"初二 (1)班"_s, u"王五"_s, u"3"_s);
    addBook(u"B1"_s, u"红楼梦"_s);
    addBook(u"B2"_s, u"红楼梦"_s);
    addBook(u"B3"_s, u"论语"_s);
    // B1 was lent on 20 February, before the range, and B2 on 2 March, inside it: one lending in
    // range.
    for (const QStringList &row :
         {QStringList{u"B1"_s, u"红楼梦"_s, u"初一(3)班 张三"_s, u"2016年2月20日"_s},
          QStringList{u"B2"_s, u"红楼梦"_s, u"初一(3)班 张三"_s, u"2016年3月2日"_s}})
        ASSERT_TRUE(database.execute(u"insert into 借阅报表 values('2016',?,?,?,?,'')"_s, row));
    RenewalsTable renewals(database);
    const struct
    {
        QString book, card, lentOn, renewedOn;
        int count;
    } made[] = {
        {u"B1"_s, u"1"_s, u"2016年2月20日"_s, u"2016年3月5日"_s, 1}, // lent before the range
        {u"B1"_s, u"1"_s, u"2016年2月20日"_s, u"2016年3月12日"_s, 2},
        {u"B2"_s, u"1"_s, u"2016年3月2日"_s, u"2016年4月1日"_s, 1},
        {u"B3"_s, u"99"_s, u"2016年3月1日"_s, u"2016年4月2日"_s, 1}, // no registered reader
        {u"B3"_s, u"3"_s, u"2016年1月1日"_s, u"2016年2月29日"_s, 1}, // before the range
        {u"B2"_s, u"3"_s, u"2016年1月1日"_s, u"不详"_s, 1}, // on no day
    };
    for (const auto &m : made)
        ASSERT_TRUE(renewals.insert({m.book, m.card, m.lentOn, m.renewedOn, {}, m.count, {}}));

    const auto stats = readingStats(database, {QDate(2016, 3, 1), QDate(2016, 4, 30)});
    ASSERT_TRUE(stats.has_value());
    EXPECT_EQ(stats->lendings, 1);
    // Renewals are counted by row: 5 March, 12 March, 1 April and 2 April make 4. The count of 2
    // on one row does not make 5, and a renewal of a book lent before the range still counts.
    EXPECT_EQ(stats->renewals, 4);
    QStringList books, titles, classes, months;
    for (const BookLendings &book : stats->books)
        books << u"%1 %2 %3 %4"_s.arg(book.bookNumber, book.title)
                     .arg(book.lendings)
                     .arg(book.renewals);
    for (const TitleLendings &title : stats->titles)
        titles << u"%1 %2 %3"_s.arg(title.title).arg(title.lendings).arg(title.renewals);
    for (const ClassLendings &entry : stats->classes)
        classes << u"%1 %2 %3 %4"_s.arg(entry.className)
                       .arg(entry.lendings)
                       .arg(entry.borrowers)
                       .arg(entry.renewals);
    for (const MonthLendings &month : stats->months)
        months << u"%1 %2 %3"_s.arg(month.month.toString(u"yyyy-MM"_s))
                      .arg(month.lendings)
                      .arg(month.renewals);
    // B1 has no lending in range yet shows 2 renewals. B3's renewal by the unregistered card 99
    // still counts for the book.
    EXPECT_EQ(books, (QStringList{u"B2 红楼梦 1 1"_s, u"B1 红楼梦 0 2"_s, u"B3 论语 0 1"_s}));
    // 红楼梦 joins copies B1 and B2: 1 lending and 2 + 1 = 3 renewals.
    EXPECT_EQ(titles, (QStringList{u"红楼梦 1 3"_s, u"论语 0 1"_s}));
    // A renewal makes no borrower: 王五 renewed nothing in the range.
    EXPECT_EQ(classes,
              (QStringList{u"初一(3)班 1 1 3"_s, u"初二 (1)班 0 0 0"_s, u"未知班级 0 0 1"_s}));
    // March holds B2's lending and the renewals of 5 and 12 March; April holds those of 1 and 2
    // April.
    EXPECT_EQ(months, (QStringList{u"2016-03 1 2"_s, u"2016-04 0 2"_s}));
}

// Dropping the report table must give no statistic, not a statistic of zeros.
TEST_F(ReadingStatsTest, AnUnreadableTableIsNoEmptyStatistic)
{
    ASSERT_TRUE(database.execute(u"drop table 借阅报表"_s));
    EXPECT_FALSE(readingStats(database, currentTerm(clock.now().date())).has_value());
}

} // namespace
