/*
 * Checks the web catalogue against a fixture library: what search and book lookup return, how
 * results are paged, and what the JSON and HTML renderers make of them. SetUp adds four books and
 * one reader, lends one copy and marks another lost, so each test starts with lent, on-shelf and
 * lost copies. Results come from WebCatalogue and are then passed to searchJson, bookJson,
 * searchPageHtml or bookPageHtml, so the tests cover both the data and its rendering. Several
 * tests check that no output names a borrower or a reservation holder.
 */
#include "circulation/circulation.h"
#include "circulation/reservations.h"
#include "session/schoolname.h"
#include "store/bookstatustable.h"
#include "support/libraryfixture.h"
#include "web/webcatalogue.h"
#include "web/webpages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class WebCatalogueTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the database and clock are ready before rows are added.
        LibraryFixture::SetUp();
        // A1 and A2 are two copies of one title; A3 shares the search word but is another title,
        // which the copy counts below depend on.
        addPublishedBook(u"A1"_s, u"红楼梦"_s, u"曹雪芹"_s, u"人民文学出版社"_s, u"文学一"_s);
        addPublishedBook(u"A2"_s, u"红楼梦"_s, u"曹雪芹"_s, u"人民文学出版社"_s, u"文学一"_s);
        addPublishedBook(u"A3"_s, u"红楼梦新证"_s, u"周汝昌"_s, u"中华书局"_s, u"文学二"_s);
        addPublishedBook(u"B1"_s, u"西游记"_s, u"吴承恩"_s, {}, u"文学一"_s);
        addReader(u"初一(1)班"_s, u"张小明"_s, u"C7"_s);
        lend(database, u"C7"_s, u"A1"_s);
        // B1 is marked lost so a lookup can show the lost state.
        ASSERT_TRUE(BookStatusTable(database).markLost({u"B1"_s}, u"2016-03-20"_s));
    }

    void addPublishedBook(const QString &number, const QString &title, const QString &author,
                          const QString &publisher, const QString &shelf)
    {
        // One row of 16 empty columns for the book table, matching the 16 placeholders; only
        // number, title, author, publisher and shelf are filled, at indexes 1, 5, 6, 7 and 13.
        QStringList row(16, QString());
        row[1] = number;
        row[5] = title;
        row[6] = author;
        row[7] = publisher;
        row[13] = shelf;
        ASSERT_TRUE(database.execute(
            u"insert into 图书数据 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s, row));
    }

    // Lends through the circulation code on the given database, which may be another desk's
    // connection; the lend is required to show no notice.
    void lend(Database &on, const QString &card, const QString &book)
    {
        KeptCirculationView view;
        Circulation(on, dialogs, clock, view).lend(card, book);
        ASSERT_TRUE(dialogs.noticeTexts().isEmpty())
            << dialogs.noticeTexts().join(u' ').toStdString();
    }

    // Built on the fixture's clock, so due dates follow the fixture's current date.
    WebCatalogue catalogue{database, &clock};
};

TEST_F(WebCatalogueTest, SearchAnswersStateDueDateAndCopiesButNoReader)
{
    // The search word matches A1, A2 and A3, and the test expects the lent A1 first.
    const WebSearchPage page = catalogue.search(u"红楼"_s, 1, {});
    const QByteArray json = searchJson(page);
    const QJsonObject answer = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(answer.value(u"total"_s).toInt(), 3);
    EXPECT_EQ(answer.value(u"page"_s).toInt(), 1);
    EXPECT_EQ(answer.value(u"pages"_s).toInt(), 1);
    const QJsonArray books = answer.value(u"books"_s).toArray();
    ASSERT_EQ(books.size(), 3);
    const QJsonObject lent = books[0].toObject();
    EXPECT_EQ(lent.value(u"number"_s).toString(), u"A1"_s);
    EXPECT_EQ(lent.value(u"title"_s).toString(), u"红楼梦"_s);
    EXPECT_EQ(lent.value(u"author"_s).toString(), u"曹雪芹"_s);
    EXPECT_EQ(lent.value(u"publisher"_s).toString(), u"人民文学出版社"_s);
    EXPECT_EQ(lent.value(u"shelf"_s).toString(), u"文学一"_s);
    EXPECT_EQ(lent.value(u"state"_s).toString(), u"借出"_s);
    // Lent on 21 March for the default five days.
    EXPECT_EQ(lent.value(u"due"_s).toString(), u"2016-03-26"_s);
    // Two copies of 红楼梦, one of them on the shelf; 红楼梦新证 is another title.
    EXPECT_EQ(lent.value(u"copies"_s).toInt(), 2);
    EXPECT_EQ(lent.value(u"onShelf"_s).toInt(), 1);
    EXPECT_EQ(books[1].toObject().value(u"state"_s).toString(), u"在架"_s);
    EXPECT_EQ(books[1].toObject().value(u"due"_s).toString(), u""_s);
    EXPECT_EQ(books[2].toObject().value(u"copies"_s).toInt(), 1);
    // The sorted key list pins the JSON to exactly these nine fields, so any added field, such as
    // a reader, fails here.
    EXPECT_EQ(QStringList(lent.keys()),
              (QStringList{u"author"_s, u"copies"_s, u"due"_s, u"number"_s, u"onShelf"_s,
                           u"publisher"_s, u"shelf"_s, u"state"_s, u"title"_s}));
    // Neither the holder's name nor the card, in the JSON or the page.
    const QByteArray html = searchPageHtml({}, {u"红楼"_s, 1, {}}, page);
    // Both renderings are scanned for the borrower's name and card number.
    for (const QByteArray &text : {json, html}) {
        EXPECT_FALSE(text.contains(u"张小明"_s.toUtf8()));
        EXPECT_FALSE(text.contains("C7"));
    }
}

TEST_F(WebCatalogueTest, BookByNumberWithLostStateAndUnknownNumbers)
{
    const std::optional<WebBook> lost = catalogue.book(u"B1"_s);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->title, u"西游记"_s);
    EXPECT_EQ(lost->state, u"丢失"_s);
    EXPECT_EQ(lost->due, u""_s);
    const std::optional<WebBook> copy = catalogue.book(u"A2"_s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->copies, 2);
    EXPECT_EQ(copy->copiesOnShelf, 1);
    const QJsonObject json = QJsonDocument::fromJson(bookJson(*copy)).object();
    EXPECT_EQ(json.value(u"state"_s).toString(), u"在架"_s);
    for (const QString &unknown : {u"a1"_s, u""_s, u"A"_s, u"%"_s, u"A1 "_s})
        EXPECT_FALSE(catalogue.book(unknown)) << unknown.toStdString();
}

TEST_F(WebCatalogueTest, ACopyHeldForAReservationIsNeitherOnTheShelfNorSaysForWhom)
{
    addReader(u"初一(2)班"_s, u"李小红"_s, u"C8"_s);
    lend(database, u"C7"_s, u"A2"_s);
    // A2 is lent to C7 and reserved by C8; returning it then holds it for C8, which a non-empty
    // hold notice confirms.
    ASSERT_EQ(Reservations(database, clock).reserve(u"C8"_s, u"A2"_s).result,
              ReservationResult::Done);
    KeptCirculationView view;
    Circulation circulation(database, dialogs, clock, view);
    circulation.returnFrom(u"C7"_s, u"A2"_s);
    ASSERT_FALSE(circulation.lastHoldNotice().isEmpty());

    const std::optional<WebBook> held = catalogue.book(u"A2"_s);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->state, u"预约保留"_s);
    EXPECT_EQ(held->due, u""_s);
    EXPECT_EQ(held->copies, 2);
    // A held copy counts among the copies but not among those on the shelf, so neither copy of the
    // title is on the shelf now.
    EXPECT_EQ(held->copiesOnShelf, 0);
    const WebSearchPage page = catalogue.search(u"红楼梦"_s, 1, {});
    const QByteArray json = searchJson(page);
    const QByteArray html = searchPageHtml({}, {u"红楼梦"_s, 1, {}}, page);
    EXPECT_TRUE(json.contains(u"\"state\":\"预约保留\""_s.toUtf8()));
    EXPECT_TRUE(html.contains(u"<span class=\"state held\">预约保留</span>"_s.toUtf8()));
    for (const QByteArray &text : {json, html, bookPageHtml({}, held)}) {
        EXPECT_FALSE(text.contains(u"李小红"_s.toUtf8()));
        EXPECT_FALSE(text.contains("C8"));
    }
}

TEST_F(WebCatalogueTest, PagesOfTwentyClampedToTheResults)
{
    ASSERT_TRUE(database.beginTransaction());
    for (int i = 1; i <= 45; ++i)
        addPublishedBook(u"N%1"_s.arg(i), u"丛书%1"_s.arg(i), {}, {}, {});
    ASSERT_TRUE(database.commitTransaction());
    // With 45 matches and 20 to a page there are 3 pages, the last holding 5 books that start at
    // N41 after N1 to N40; a page above 3 is clamped to 3, and 0 or less to 1.
    const struct
    {
        int asked;
        int page;
        int shown;
        QString first;
    } cases[] = {{1, 1, 20, u"N1"_s},
                 {3, 3, 5, u"N41"_s},
                 {99, 3, 5, u"N41"_s},
                 {0, 1, 20, u"N1"_s},
                 {-5, 1, 20, u"N1"_s}};
    for (const auto &c : cases) {
        const WebSearchPage page = catalogue.search(u"丛书"_s, c.asked, {});
        EXPECT_EQ(page.total, 45);
        EXPECT_EQ(page.pages, 3);
        EXPECT_EQ(page.page, c.page) << c.asked;
        ASSERT_EQ(int(page.books.size()), c.shown) << c.asked;
        EXPECT_EQ(page.books.front().number, c.first) << c.asked;
    }
    // An empty search gives no books and zero pages, yet the page asked of an empty result comes
    // back as 1.
    const WebSearchPage nothing = catalogue.search({}, 1, {});
    EXPECT_EQ(nothing.total, 0);
    EXPECT_EQ(nothing.pages, 0);
    EXPECT_TRUE(nothing.books.empty());
    EXPECT_EQ(catalogue.search(u"没有这本"_s, 2, {}).page, 1);
}

TEST_F(WebCatalogueTest, OptionsOfTheSearchPageApply)
{
    // With no options the letters match nothing; the second flag lets them match all three titles,
    // and the first lets the traditional characters match the simplified titles.
    EXPECT_EQ(catalogue.search(u"hlm"_s, 1, {}).total, 0);
    EXPECT_EQ(catalogue.search(u"hlm"_s, 1, {false, true}).total, 3);
    EXPECT_EQ(catalogue.search(u"紅樓"_s, 1, {true, false}).total, 3);
}

TEST_F(WebCatalogueTest, LendingAndReturnAtAnotherDeskShowOnTheNextSearch)
{
    EXPECT_EQ(catalogue.search(u"新证"_s, 1, {}).books.at(0).state, u"在架"_s);
    // A second connection acting as another desk lends A3, and the catalogue must see it on its
    // next search without being told.
    Database other;
    ASSERT_TRUE(openAnotherDesk(other));
    lend(other, u"C7"_s, u"A3"_s);
    const WebSearchPage after = catalogue.search(u"新证"_s, 1, {});
    EXPECT_EQ(after.books.at(0).state, u"借出"_s);
    EXPECT_EQ(after.books.at(0).due, u"2016-03-26"_s);
}

TEST_F(WebCatalogueTest, PagesEscapeTheLibrarysTextsAndNameTheSchool)
{
    // Markup characters in a book number, title, author and the school name test escaping in text,
    // in attributes and in link addresses.
    addPublishedBook(u"X<1>"_s, u"<script>alert(1)</script>"_s, u"\"引号\" & 作者"_s, {}, {});
    ASSERT_TRUE(saveSchoolName(database, u"松涛<中学>"_s));
    const WebQuery query{u"<script>"_s, 1, {}};
    const QString page = QString::fromUtf8(
        searchPageHtml(catalogue.schoolName(), query, catalogue.search(query.text, 1, {})));
    EXPECT_FALSE(page.contains(u"<script>alert"_s));
    EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
    EXPECT_TRUE(page.contains(u"&quot;引号&quot; &amp; 作者"_s));
    EXPECT_TRUE(page.contains(u"value=\"&lt;script&gt;\""_s));
    // In a link the number is percent-encoded rather than HTML-escaped.
    EXPECT_TRUE(page.contains(u"href=\"/book/X%3C1%3E\""_s));
    EXPECT_TRUE(page.contains(u"<h1><a href=\"/\">松涛&lt;中学&gt; 图书馆书目</a></h1>"_s));
    const QString book =
        QString::fromUtf8(bookPageHtml(catalogue.schoolName(), catalogue.book(u"X<1>"_s)));
    EXPECT_TRUE(book.contains(u"<h2>&lt;script&gt;alert(1)&lt;/script&gt;</h2>"_s));
}

TEST_F(WebCatalogueTest, PagingLinksCarryTheQueryAndOptions)
{
    const WebQuery query{u"C++ & 红楼"_s, 2, {true, true}};
    // Query text is percent-encoded as UTF-8; set options and a page other than 1 are added as
    // parameters, and the rest are left out.
    EXPECT_EQ(searchAddress(query, 3),
              u"/?q=C%2B%2B%20%26%20%E7%BA%A2%E6%A5%BC&fj=1&py=1&page=3"_s);
    EXPECT_EQ(searchAddress({u"红"_s, 1, {}}, 1), u"/?q=%E7%BA%A2"_s);
}

TEST(WebDueDate, LoanListDatesBecomeIsoDates)
{
    // Dates in the loan list's written form become year-month-day with two-digit month and day; an
    // empty or impossible date gives an empty string.
    EXPECT_EQ(isoDueDate(u"2016年3月26日"_s), u"2016-03-26"_s);
    EXPECT_EQ(isoDueDate(u"2016年12月1日"_s), u"2016-12-01"_s);
    EXPECT_EQ(isoDueDate(u""_s), u""_s);
    EXPECT_EQ(isoDueDate(u"2016年2月30日"_s), u""_s);
}

} // namespace
