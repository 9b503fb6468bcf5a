/*
 * Checks BookSearch, which runs a query of one SearchKind against the fixture's database and
 * reports to a BookListSink. The sink is told to clear the list, is sent numbered rows and gets
 * status lines, while bad input goes to the dialogs. The search object keeps its page start and
 * page size between calls, and paging uses them.
 */
#include "catalogue/booksearch.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Keeps everything the search sends, in order, so the tests can read it back.
class CollectingSink final : public BookListSink
{
public:
    void clearRows() override { rows.clear(); }
    void appendRow(const BookListRow &row) override { rows.append(row); }
    void showStatus(const QString &text) override { statuses.append(text); }

    // These are the row numbers shown in the list, starting at 1, not book numbers.
    QList<int> numbers() const
    {
        QList<int> result;
        for (const BookListRow &row : rows)
            result << row.number;
        return result;
    }
    QStringList bookNumbers() const
    {
        QStringList result;
        for (const BookListRow &row : rows)
            result << row.bookNumber;
        return result;
    }

    QList<BookListRow> rows;
    QStringList statuses;
};

class BookSearchTest : public test::LibraryFixture
{
protected:
    void addNumberedBooks(int count)
    {
        ASSERT_TRUE(database.beginTransaction());
        for (int i = 1; i <= count; ++i)
            addBook(u"B%1"_s.arg(i), u"书%1"_s.arg(i));
        ASSERT_TRUE(database.commitTransaction());
    }

    // The clock and the dialogs come from the fixture.
    BookSearch search{database, clock, dialogs};
    CollectingSink sink;
};

TEST_F(BookSearchTest, TitleSearchListsEveryMatchWithTimingAndTotal)
{
    addBook(u"A00001"_s, u"红楼梦"_s, u"978"_s, u"曹雪芹"_s, u"文学书架一"_s);
    addBook(u"A00002"_s, u"西游记"_s);
    addBook(u"A00003"_s, u"红楼梦新证"_s, {}, u"周汝昌"_s, u"文学书架二"_s);

    // Two of the three titles contain the text. The status first says the list is being shown,
    // then gives the seconds taken, the matches found and the catalogue total of 3. The page size
    // text is kept as the number 500.
    EXPECT_EQ(search.search(SearchKind::Title, u"红楼"_s, u"500"_s, sink), SearchOutcome::Filled);
    ASSERT_EQ(sink.rows.size(), 2);
    EXPECT_EQ(sink.numbers(), (QList<int>{1, 2}));
    EXPECT_EQ(sink.rows[0].title, u"红楼梦"_s);
    EXPECT_EQ(sink.rows[0].author, u"曹雪芹"_s);
    EXPECT_EQ(sink.rows[0].bookNumber, u"A00001"_s);
    EXPECT_EQ(sink.rows[1].shelf, u"文学书架二"_s);
    EXPECT_EQ(sink.statuses,
              (QStringList{u"正在显示符合条件的图书"_s,
                           u"查询结束，耗时0秒，搜索到2个记录，当前图书总数：3"_s}));
    EXPECT_EQ(search.rowsPerPage(), 500);
}

TEST_F(BookSearchTest, ExactKindsAreCaseSensitiveAndWildcardsWorkInTitles)
{
    addBook(u"A00001"_s, u"100%纯棉"_s, u"9787020002207"_s);
    addBook(u"a00001"_s, u"1000个为什么"_s);
    addBook(u"A00003"_s, u"O'Brien 的书"_s, u"0306406152"_s);

    // Book numbers match whole and with letter case, so a prefix finds nothing. Barcodes match an
    // ISBN in its 10- or 13-digit form, with or without hyphens. In titles % and _ act as
    // wildcards and letter case is ignored. A quote is matched as text, so the last title finds
    // nothing.
    const struct
    {
        SearchKind kind;
        QString text;
        QStringList found;
    } cases[] = {
        {SearchKind::BookNumber, u"A00001"_s, {u"A00001"_s}},
        {SearchKind::BookNumber, u"a00001"_s, {u"a00001"_s}},
        {SearchKind::BookNumber, u"A0000"_s, {}},
        {SearchKind::Barcode, u"9787020002207"_s, {u"A00001"_s}},
        {SearchKind::Barcode, u"978702000220"_s, {}},
        // An ISBN is found by its other form and with hyphens.
        {SearchKind::Barcode, u"7-02-000220-X"_s, {u"A00001"_s}},
        {SearchKind::Barcode, u"0306406152"_s, {u"A00003"_s}},
        {SearchKind::Barcode, u"978-0-306-40615-7"_s, {u"A00003"_s}},
        {SearchKind::Title, u"100%"_s, {u"A00001"_s, u"a00001"_s}}, // "%" is a wildcard
        {SearchKind::Title, u"10_%纯"_s, {u"A00001"_s}},
        {SearchKind::Title, u"o'brien"_s, {u"A00003"_s}},
        {SearchKind::Title, u"' or '1'='1"_s, {}},
    };
    for (const auto &c : cases) {
        search.search(c.kind, c.text, u"500"_s, sink);
        EXPECT_EQ(sink.bookNumbers(), c.found) << c.text.toStdString();
    }
}

TEST_F(BookSearchTest, ElapsedSecondsRunFromStartToEndOfTheQuery)
{
    // Each call to now() moves three seconds on from 23:59:58, so the readings are 00:00:01 of the
    // next day, then 00:00:04. A shown 3 means the start and end readings are consecutive calls
    // and the full date and time carry the count across midnight.
    class TickingClock final : public Clock
    {
    public:
        QDateTime now() const override { return m_now = m_now.addSecs(3); }

    private:
        mutable QDateTime m_now{QDate(2016, 3, 21), QTime(23, 59, 58)};
    } ticking;
    addBook(u"A1"_s, u"书"_s);
    BookSearch timed(database, ticking, dialogs);
    timed.search(SearchKind::Title, u"书"_s, u"500"_s, sink);
    EXPECT_EQ(sink.statuses.constLast(), u"查询结束，耗时3秒，搜索到1个记录，当前图书总数：1"_s);
}

TEST_F(BookSearchTest, RefusesMissingTextAndNonPositivePageSize)
{
    addBook(u"A1"_s, u"书"_s);
    search.search(SearchKind::Title, u"书"_s, u"500"_s, sink);
    sink.statuses.clear();

    // Empty search text is refused with a status line and no dialog, and the list keeps its rows.
    EXPECT_EQ(search.search(SearchKind::Title, u""_s, u"500"_s, sink),
              SearchOutcome::SearchTextMissing);
    EXPECT_EQ(sink.statuses, QStringList{u"请输入要搜索的内容"_s});
    EXPECT_EQ(sink.rows.size(), 1); // the list keeps its rows
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Zero, text that is not a number and a negative count are each refused with a notice, and the
    // page start stays at 0.
    for (const QString &rows : {u"0"_s, u"abc"_s, u"-5"_s}) {
        dialogs.clear();
        EXPECT_EQ(search.search(SearchKind::AllBooks, u""_s, rows, sink),
                  SearchOutcome::RowsPerPageNotPositive);
        EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请输入大于0的数"_s});
        EXPECT_EQ(dialogs.shown().constFirst().title, u"提示"_s);
        EXPECT_EQ(search.pageStart(), 0);
        EXPECT_EQ(sink.rows.size(), 1);
    }
    // The refused size is still stored, so the last one, -5, is read back.
    EXPECT_EQ(search.rowsPerPage(), -5);
    // Paging with the rejected size does nothing rather than listing everything.
    search.nextPage(SearchKind::AllBooks, sink);
    EXPECT_EQ(search.pageStart(), 0);
    EXPECT_EQ(sink.rows.size(), 1);
}

TEST_F(BookSearchTest, BrowsingPagesNumberRowsAndWrapAfterAnEmptyPage)
{
    addNumberedBooks(1000);
    search.search(SearchKind::AllBooks, u"ignored"_s, u"500"_s, sink);
    EXPECT_EQ(sink.numbers().first(), 1);
    EXPECT_EQ(sink.numbers().last(), 500);
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：1000"_s);

    QList<int> starts{search.pageStart()};
    QList<qsizetype> sizes{sink.rows.size()};
    for (int i = 0; i < 4; ++i) {
        search.nextPage(SearchKind::AllBooks, sink);
        starts << search.pageStart();
        sizes << sink.rows.size();
        if (search.pageStart() == 500) {
            EXPECT_EQ(sink.numbers().first(), 501);
            EXPECT_EQ(sink.numbers().last(), 1000);
        }
    }
    // Each next page moves on by the page size. The pages at 1000 and at 1500 are both empty, and
    // only the step after them returns to 0.
    EXPECT_EQ(starts, (QList<int>{0, 500, 1000, 1500, 0}));
    EXPECT_EQ(sizes, (QList<qsizetype>{500, 500, 0, 0, 500}));
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：1000"_s);

    // Previous page: nothing at the first page, floors at 0 otherwise.
    sink.statuses.clear();
    search.previousPage(SearchKind::AllBooks, sink);
    EXPECT_TRUE(sink.statuses.isEmpty());
    // Pages of 300 put the start at 300. With the size raised to 500, previous gives 300 - 500 =
    // -200, which is held at 0, and the list starts again at row 1.
    search.search(SearchKind::AllBooks, {}, u"300"_s, sink);
    search.nextPage(SearchKind::AllBooks, sink);
    ASSERT_EQ(search.pageStart(), 300);
    search.setRowsPerPage(500);
    search.previousPage(SearchKind::AllBooks, sink);
    EXPECT_EQ(search.pageStart(), 0);
    EXPECT_EQ(sink.numbers().first(), 1);
    // Paging buttons do nothing for the search kinds.
    search.nextPage(SearchKind::AllBooks, sink);
    ASSERT_EQ(search.pageStart(), 500);
    search.previousPage(SearchKind::Title, sink);
    search.nextPage(SearchKind::Barcode, sink);
    EXPECT_EQ(search.pageStart(), 500);
}

// The total is counted once and kept while nothing is written; any write
// (an import, a clearing, a book added, another program's commit) counts
// again, so the total shown is never stale.
TEST_F(BookSearchTest, TotalFollowsEveryChangeOfTheCatalogue)
{
    search.search(SearchKind::AllBooks, {}, u"500"_s, sink);
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：0"_s);
    addBook(u"A1"_s, u"书"_s);
    search.search(SearchKind::AllBooks, {}, u"500"_s, sink);
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：1"_s);
    addBook(u"A2"_s, u"书"_s);
    search.search(SearchKind::AllBooks, {}, u"500"_s, sink);
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：2"_s);
    EXPECT_EQ(sink.rows.size(), 2);

    // A second connection, as a command run beside the window.
    Database other;
    // This connection deletes A1 without going through the search object, yet the next total shows
    // 1.
    ASSERT_TRUE(openAnotherDesk(other));
    ASSERT_TRUE(other.execute(u"delete from 图书数据 where 图书编号 = 'A1'"_s));
    search.search(SearchKind::AllBooks, {}, u"500"_s, sink);
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：1"_s);
}

TEST_F(BookSearchTest, AFailedQueryLeavesTheListEmpty)
{
    addBook(u"A1"_s, u"书"_s);
    search.search(SearchKind::Title, u"书"_s, u"500"_s, sink);
    ASSERT_TRUE(database.execute(u"DROP TABLE 图书数据"_s));
    sink.statuses.clear();
    search.search(SearchKind::Title, u"书"_s, u"500"_s, sink);
    EXPECT_TRUE(sink.rows.isEmpty());
    EXPECT_TRUE(sink.statuses.isEmpty()); // the status line keeps its text
    search.search(SearchKind::AllBooks, {}, u"500"_s, sink);
    EXPECT_TRUE(sink.rows.isEmpty());
    // After the table is dropped, browsing still reports the total of 1 counted before the drop.
    EXPECT_EQ(sink.statuses.constLast(), u"浏览全部图书，当前图书总数：1"_s);
}

} // namespace
