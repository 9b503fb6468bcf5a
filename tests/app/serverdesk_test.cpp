// The window on a library kept on a PostgreSQL server: it opens there,
// says so when the server cannot be reached, and shows what other desks
// do while it stands open.
#include "app/mainwindow.h"
#include "app/tabcontrol.h"
#include "catalogue/searchpage.h"
#include "circulation/circulation.h"
#include "circulation/reservations.h"
#include "circulation/scanpage.h"
#include "session/librarywatch.h"
#include "store/database.h"
#include "support/testserver.h"
#include "support/uitesting.h"
#include "uifixture.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::control;

namespace {

// Tab indexes of the search, lending and scan pages in the main window's tab control, passed to
// setCurrentIndex.
constexpr int kSearchPageIndex = 5;
constexpr int kLendingPageIndex = 6;
constexpr int kScanPageIndex = 7;

// Another desk's change must show within this long, with no click.
constexpr int kLiveMs = 1000;

// Each test opens a fresh library on the shared test server. It seeds three books and one reader
// through a second Database, otherDesk, which plays another desk. It then points the session at
// the same address and opens the main window there. Any change made through otherDesk must reach
// the window on its own.
class ServerDeskTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        test::TestServer &server = test::TestServer::instance();
        // The server's failure text is attached, so a server that did not start is reported with
        // its cause.
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        address = server.createLibrary();
        ASSERT_FALSE(address.isEmpty());
        // otherDesk opens and seeds rows before the window exists, so the window finds them on its
        // first load.
        ASSERT_TRUE(otherDesk.openServer(address));
        const QStringList books[] = {
            {u"A1"_s, u"红楼梦"_s}, {u"A2"_s, u"红楼梦新证"_s}, {u"A3"_s, u"西游记"_s}};
        for (const QStringList &book : books)
            ASSERT_TRUE(
                otherDesk.execute(u"insert into 图书数据 (图书编号, 书名) values(?, ?)"_s, book));
        ASSERT_TRUE(otherDesk.execute(
            u"insert into 读者数据 values('初一(3)班', '张三', 'R1', '0', '0', '0')"_s));
        // The window takes the address from the session, so the address is set before MainWindow
        // is constructed.
        session.setServerAddress(address);
        window = std::make_unique<MainWindow>(context, passwordFile, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        tabs = control<TabControl>(window.get(), u"高级选择夹1"_s);
    }

    // Lends through a separate Circulation built on otherDesk with its own view and dialogs. The
    // window under test can learn of the loan only through the server. If the loan is not Done,
    // its notices go into the failure message.
    void lendElsewhere(const QString &card, const QString &book)
    {
        KeptCirculationView view;
        test::ScriptedDialogs otherDialogs;
        Circulation other(otherDesk, otherDialogs, clock, view);
        other.lend(card, book);
        ASSERT_EQ(other.lastOutcome(), CirculationOutcome::Done)
            << otherDialogs.noticeTexts().join(u' ').toStdString();
    }
    void returnElsewhere(const QString &card, const QString &book)
    {
        KeptCirculationView view;
        test::ScriptedDialogs otherDialogs;
        Circulation other(otherDesk, otherDialogs, clock, view);
        ASSERT_EQ(other.returnFrom(card, book), CirculationOutcome::Done);
    }

    // Display text of one column over every model row, giving an empty list for an empty model.
    static QStringList column(const QTableView *view, int column)
    {
        QStringList texts;
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }
    // True when `shown` holds within the live limit, the event loop running
    // meanwhile; the time it took is added to the failure's message.
    static ::testing::AssertionResult showsLive(const std::function<bool()> &shown)
    {
        QElapsedTimer took;
        took.start();
        // qWaitFor keeps processing events while it polls, so the window's watch can react. On a
        // timeout the elapsed time goes into the message.
        if (QTest::qWaitFor(shown, kLiveMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not shown after " << took.elapsed() << " ms";
    }

    QString address;
    Database otherDesk;
    std::unique_ptr<MainWindow> window;
    TabControl *tabs = nullptr;
};

TEST_F(ServerDeskTest, SearchResultsShowAnotherDesksLendingAndReturnWithoutAClick)
{
    // Opening on the server raised no box and started the watch.
    EXPECT_TRUE(database.isServer());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.shown().value(0).text.toStdString();
    EXPECT_TRUE(window->libraryWatch().watching());
    tabs->setCurrentIndex(kSearchPageIndex);
    control<QLineEdit>(window.get(), u"编辑框_要搜索的书名"_s)->setText(u"红楼"_s);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_搜索图书"_s), Qt::LeftButton);
    const auto *results = control<QTableView>(window.get(), u"超级列表框_显示图书搜索结果"_s);
    ASSERT_EQ(column(results, 1), (QStringList{u"红楼梦"_s, u"红楼梦新证"_s}));
    // Both rows' on-shelf texts are kept for comparison after the loan.
    const QStringList onShelf = column(results, 5);
    EXPECT_EQ(column(results, 6), (QStringList{u""_s, u""_s}));

    // Due in five days by the default rules.
    lendElsewhere(u"R1"_s, u"A1"_s);
    // The fixture clock stands at 2016-03-21, so five days on gives 21 + 5 = the 26th as the due
    // date in column 6.
    EXPECT_TRUE(showsLive([&] { return column(results, 6).value(0) == u"2016年3月26日"_s; }));
    // Only the lent book's row changes. The other row's on-shelf text stays as it was.
    EXPECT_NE(column(results, 5).value(0), onShelf.value(0));
    EXPECT_EQ(column(results, 5).value(1), onShelf.value(1));

    returnElsewhere(u"R1"_s, u"A1"_s);
    EXPECT_TRUE(showsLive([&] { return column(results, 6).value(0).isEmpty(); }));
}

TEST_F(ServerDeskTest, TheShownReadersLoansFollowAnotherDesk)
{
    tabs->setCurrentIndex(kLendingPageIndex);
    control<QLineEdit>(window.get(), u"编辑框_借书证号_借书还书"_s)->setText(u"R1"_s);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_查询借书情况"_s), Qt::LeftButton);
    const auto *loans = control<QTableView>(window.get(), u"超级列表框_显示借书情况"_s);
    const auto *reader = control<QLabel>(window.get(), u"透明标签_读者信息"_s);
    // Before any loan, the reader label ends with a count of 0.
    EXPECT_TRUE(reader->text().endsWith(u"已借图书：0 本"_s)) << reader->text().toStdString();

    lendElsewhere(u"R1"_s, u"A2"_s);
    EXPECT_TRUE(showsLive([&] { return column(loans, 0) == QStringList{u"A2"_s}; }));
    EXPECT_TRUE(reader->text().endsWith(u"已借图书：1 本"_s)) << reader->text().toStdString();

    // The scan page keeps its current reader and shows the new loans.
    tabs->setCurrentIndex(kScanPageIndex);
    // scan() is called directly after the card is typed, making R1 the scan page's current reader.
    auto *scanPage = window->findChild<ScanPage *>();
    ASSERT_NE(scanPage, nullptr);
    control<QLineEdit>(scanPage, u"编辑框_扫码"_s)->setText(u"R1"_s);
    scanPage->scan();
    const auto *current = control<QLabel>(scanPage, u"标签_当前读者"_s);
    EXPECT_TRUE(current->text().contains(u"已借图书：1 本"_s)) << current->text().toStdString();
    lendElsewhere(u"R1"_s, u"A3"_s);
    EXPECT_TRUE(showsLive([&] { return current->text().contains(u"已借图书：2 本"_s); }))
        << current->text().toStdString();
    // The live update refreshes the count but keeps R1 as the current reader.
    EXPECT_EQ(scanPage->currentCard(), u"R1"_s);
}

// 预约一览 on the lending page brings the reservations page forward, which
// then follows another desk's reservations and returns without a click.
TEST_F(ServerDeskTest, TheReservationsPageFollowsAnotherDesk)
{
    // A second reader, R2, is added to reserve the book R1 is about to hold.
    ASSERT_TRUE(otherDesk.execute(
        u"insert into 读者数据 values('初一(4)班', '李四', 'R2', '0', '0', '0')"_s));
    lendElsewhere(u"R1"_s, u"A3"_s);
    tabs->setCurrentIndex(kLendingPageIndex);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_预约一览"_s), Qt::LeftButton);
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), u"预约一览"_s);
    const auto *list = control<QTableView>(window.get(), u"列表_预约"_s);
    EXPECT_EQ(list->model()->rowCount(), 0);

    // The reservation is made on otherDesk. The list must show one waiting row without a click.
    ASSERT_EQ(Reservations(otherDesk, clock).reserve(u"R2"_s, u"A3"_s).result,
              ReservationResult::Done);
    EXPECT_TRUE(showsLive([&] { return column(list, 6) == QStringList{u"等待"_s}; }));
    returnElsewhere(u"R1"_s, u"A3"_s);
    // Once A3 is returned, it appears in column 7. The status becomes a hold until the 24th, three
    // days after the fixed clock date of the 21st.
    EXPECT_TRUE(showsLive([&] { return column(list, 7) == QStringList{u"A3"_s}; }));
    EXPECT_EQ(column(list, 6), QStringList{u"保留至 2016-03-24"_s});
}

TEST_F(ServerDeskTest, TheWatchHearsTheServerAgainAfterTheConnectionBroke)
{
    // The socket the session listens on for announcements. It must be non-negative while
    // connected.
    const int before = database.announcementSocket();
    ASSERT_GE(before, 0);
    // The server ends this desk's backend, as a restart of the server does.
    ASSERT_TRUE(otherDesk.execute(
        u"select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid() "
        "and datname = current_database()"_s));
    // The watch notices the lost connection by itself within three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->libraryWatch().watching(); }, 3000));

    // The next action connects again, and the watch takes up the new socket.
    tabs->setCurrentIndex(kLendingPageIndex);
    control<QLineEdit>(window.get(), u"编辑框_借书证号_借书还书"_s)->setText(u"R1"_s);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_查询借书情况"_s), Qt::LeftButton);
    // The query click reconnected, so an announcement socket exists again.
    ASSERT_GE(database.announcementSocket(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->libraryWatch().watching(); }, 3000));
    const auto *loans = control<QTableView>(window.get(), u"超级列表框_显示借书情况"_s);
    lendElsewhere(u"R1"_s, u"A1"_s);
    EXPECT_TRUE(showsLive([&] { return column(loans, 0) == QStringList{u"A1"_s}; }));
}

using UnreachableServerTest = test::UiFixture;

// Retry tries again; quit ends the program; neither hangs.
TEST_F(UnreachableServerTest, AsksToRetryOrQuitWithTheCause)
{
    // The host is a socket directory that does not exist, so every connection attempt fails.
    session.setServerAddress(u"postgresql://desk@/library?host=/nonexistent&port=1"_s);
    // The first box answers choice 0, retry, and the second answers choice 1, quit. That gives
    // exactly two boxes and one program end.
    dialogs.answerChoices({0, 1});
    QElapsedTimer took;
    took.start();
    MainWindow window(context, passwordFile, nullptr);
    // The constructor returns within 30 seconds, so neither retry nor quit hangs.
    EXPECT_LT(took.elapsed(), 30000);
    EXPECT_EQ(programEnds, 1);
    ASSERT_EQ(dialogs.shown().size(), 2);
    for (const test::ScriptedDialogs::Shown &shown : dialogs.shown()) {
        EXPECT_TRUE(shown.text.startsWith(u"无法连接图书馆服务器："_s)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.endsWith(u"\n重试\n退出"_s)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(u"/nonexistent"_s)) << shown.text.toStdString();
    }
    // After quitting, the database is left closed.
    EXPECT_FALSE(database.isOpen());
}

} // namespace
