/*
 * Opens the main window on the fixture's test database and checks how it takes over from the login
 * window, deals with a damaged database, tracks and acts on the edges and background under the
 * pointer, lays out its title buttons and tab control, and keeps what each page shows up to date.
 * open() may be called more than once in a test: the window sits in a unique_ptr, so reset()
 * destroys it, which closes the database, and a later open() starts again on the same file. The
 * pointer helpers send events to the window handle in window coordinates, so they reach whatever
 * control lies under the pointer. local() turns a point given against where the window stood when
 * a drag began into its current coordinates.
 */
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/passwordpage.h"
#include "app/tabcontrol.h"
#include "catalogue/searchpage.h"
#include "store/schema.h"
#include "support/uitesting.h"
#include "uifixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::control;

namespace {

class MainWindowTest : public test::UiFixture
{
protected:
    // Tests call window.reset() before opening again: make_unique builds the new window before the
    // assignment destroys the old one, so two windows would otherwise hold the database at once.
    void open(QWidget *loginWindow = nullptr)
    {
        window = std::make_unique<MainWindow>(context, passwordFile, loginWindow);
        // The tab control pointer is taken afresh on each open, since the previous one went with
        // the previous window.
        tabs = control<TabControl>(window.get(), u"高级选择夹1"_s);
    }

    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QToolButton *button(const QString &name) { return control<QToolButton>(window.get(), name); }

    // Pointer events as the window system delivers them: to whatever
    // control lies under the pointer, not to the window itself.
    void moveTo(QPoint position) { QTest::mouseMove(window->windowHandle(), position); }
    // Positions are in window coordinates as the window stands when the event is made; once a drag
    // has moved or resized it, aim through local() to hit a fixed point on the screen.
    void press(QPoint position)
    {
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, position);
    }
    void release(QPoint position)
    {
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, position);
    }
    // Window-relative position of a point given relative to where the
    // window was when the drag began.
    QPoint local(QPoint fromStart, QPoint start) const
    {
        // E.g. after a left-edge drag has moved the window 100 to the right, local({203, 300},
        // start) yields (103, 300): the screen point start + (203, 300) seen from the window's new
        // place.
        return window->mapFromGlobal(start + fromStart);
    }

    std::unique_ptr<MainWindow> window;
    TabControl *tabs = nullptr;
};

TEST_F(MainWindowTest, SetUpAfterLoginReplacesTheLoginWindow)
{
    storePassword(u"quill"_s);
    auto *login = new LoginWindow(dialogs, passwordFile, random);
    // The connection's context is the login window itself, so the lambda runs only while it lives;
    // open(login) hands it to the main window, and the later checks show it hidden and then
    // deleted.
    QObject::connect(login, &LoginWindow::loginAccepted, login, [&] { open(login); });
    bool loginDestroyed = false;
    QObject watcher;
    QObject::connect(login, &QObject::destroyed, &watcher, [&] { loginDestroyed = true; });
    login->show();
    // Two wrong passwords, with an empty code box, give the login window a failure count of 2 that
    // the password page must not take over, and two notices that are the only ones expected at the
    // end.
    for (int i = 0; i < 2; ++i) {
        control<QLineEdit>(login, u"编辑框pass"_s)->setText(u"wrong"_s);
        QTest::mouseClick(control<QPushButton>(login, u"按钮登录系统"_s), Qt::LeftButton);
    }
    control<QLineEdit>(login, u"编辑框pass"_s)->setText(u"quill"_s);
    control<QLineEdit>(login, u"编辑框_验证码"_s)->setText(login->verificationCode());
    QTest::mouseClick(control<QPushButton>(login, u"按钮登录系统"_s), Qt::LeftButton);
    ASSERT_NE(window, nullptr);

    EXPECT_FALSE(login->isVisible());
    // deleteLater requests are carried out only when their DeferredDelete events are processed;
    // without this the destroyed signal would not have fired yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loginDestroyed);

    EXPECT_EQ(tabs->currentIndex(), 6);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), u"借书还书"_s);
    const BookSearch &search = window->findChild<SearchPage *>()->bookSearch();
    EXPECT_EQ(search.rowsPerPage(), 500);
    EXPECT_EQ(search.pageStart(), 0);
    // The reader list is not filled when the window opens; the page-visit test shows it is filled,
    // and this flag cleared, when its page is shown.
    EXPECT_TRUE(window->readerListPending());
    EXPECT_EQ(window->findChild<PasswordPage *>()->failureCount(), 0);
    EXPECT_TRUE(QFile::exists(test::databaseFile()));
    // Opening made the database file, and every table libraryTables() lists must now exist in it.
    for (const TableLayout &table : libraryTables())
        EXPECT_TRUE(database.tableExists(table.name));
    EXPECT_EQ(dialogs.noticeTexts().size(), 2); // the two wrong passwords only
}

// One clear message with its choices, in place of "打开数据库失败" four
// times over empty pages; quitting leaves the damaged file where it is.
TEST_F(MainWindowTest, ADamagedDatabaseIsToldOnceWithItsChoices)
{
    // A directory at the database file's path cannot be opened as a database, which is how this
    // test makes a damaged library.
    ASSERT_TRUE(QDir().mkpath(test::databaseFile()));
    dialogs.answerChoices({1}); // 退出 (there is no backup to restore)
    open();
    // Exactly one dialog: the damage is told once, with the two choices at the end of its text,
    // and choice 1 ends the program with the directory left where it is.
    ASSERT_EQ(dialogs.shown().size(), 1);
    const QString told = dialogs.shown().at(0).text;
    EXPECT_TRUE(told.startsWith(u"数据库文件已损坏，无法打开："_s)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(u"抢救可读数据\n退出"_s));
    EXPECT_EQ(dialogs.shown().at(0).title, u"数据库已损坏"_s);
    EXPECT_EQ(programEnds, 1);
    EXPECT_TRUE(QFileInfo(test::databaseFile()).isDir());

    // Choosing the rescue makes a new library and keeps the folder aside.
    window.reset();
    dialogs.clear();
    programEnds = 0;
    // Choice 0 replaces the directory with a new database file and the last notice tells what the
    // damaged one was renamed to.
    dialogs.answerChoices({0});
    open();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(QFileInfo(test::databaseFile()).isFile());
    EXPECT_TRUE(dialogs.noticeTexts().constLast().contains(u"损坏的文件已改名保留为："_s));
    show();
    EXPECT_EQ(tabs->currentIndex(), 6);
    // The window says the library was rescued until the librarian has seen
    // it, after a restart too.
    const auto *banner = control<QLabel>(window.get(), u"标签_抢救说明"_s);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->text().contains(u"从损坏的文件抢救出来的"_s));
    // The banner is back after destroying and reopening the window, so its state outlives the
    // window; only the acknowledge button clears it, and it stays clear after a further reopen.
    window.reset();
    open();
    show();
    banner = control<QLabel>(window.get(), u"标签_抢救说明"_s);
    EXPECT_TRUE(banner->isVisible());
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_抢救说明知道了"_s), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    window.reset();
    open();
    show();
    EXPECT_FALSE(control<QLabel>(window.get(), u"标签_抢救说明"_s)->isVisible());
}

TEST_F(MainWindowTest, ZoneTrackingSetsPointerAndZoneOnTheBackgroundOnly)
{
    open();
    show();
    // The window starts at 800×600. Rows run in order and depend on each other, since a move over
    // a child control changes nothing: (795, 300) lies on the tab control, which covers x 1 to
    // 798, and reports the right edge only because (799, 300) before it found that edge, while (3,
    // 300) stays empty after (400, 40).
    const struct
    {
        QPoint at;
        QString zone;
        Qt::CursorShape cursor;
    } moves[] = {
        {{0, 40}, u"左"_s, Qt::SizeHorCursor},
        {{400, 40}, {}, Qt::ArrowCursor},
        // (QTest reads the point (0, 0) as "the window's centre".)
        {{1, 1}, u"左上角"_s, Qt::SizeFDiagCursor},
        {{400, 3}, u"上"_s, Qt::SizeVerCursor},
        {{100, 40}, {}, Qt::ArrowCursor},
        {{100, 3}, u"上"_s, Qt::SizeVerCursor}, // over the title
        {{793, 40}, {}, Qt::ArrowCursor},
        {{799, 40}, u"右"_s, Qt::SizeHorCursor},
        {{799, 599}, u"右下角"_s, Qt::SizeFDiagCursor},
        {{400, 599}, u"下"_s, Qt::SizeVerCursor},
        {{400, 40}, {}, Qt::ArrowCursor},
        // Over the tab control, the icon and a picture button the window
        // sees nothing: the last finding stays.
        {{3, 300}, {}, Qt::ArrowCursor},
        {{3, 3}, {}, Qt::ArrowCursor},
        {{797, 3}, {}, Qt::ArrowCursor},
        {{799, 300}, u"右"_s, Qt::SizeHorCursor},
        {{795, 300}, u"右"_s, Qt::SizeHorCursor},
    };
    for (const auto &move : moves) {
        moveTo(move.at);
        EXPECT_EQ(window->resizeZone(), move.zone) << move.at.x() << "," << move.at.y();
        EXPECT_EQ(window->cursor().shape(), move.cursor) << move.at.x() << "," << move.at.y();
    }
}

TEST_F(MainWindowTest, ZonePressResizesByHandWithoutAWindowManager)
{
    open();
    show();
    const QPoint start = window->pos();
    moveTo({799, 300});
    // Press on the right edge and release at the screen point 100 further right: the width grows
    // from 800 to 900 with the left edge still at start, the tab control follows at 898×552, and
    // the close button sits at 900 - 46 = 854.
    press({799, 300});
    moveTo(local({899, 300}, start));
    release(local({899, 300}, start));
    EXPECT_EQ(window->geometry(), QRect(start, QSize(900, 600)));
    EXPECT_EQ(tabs->geometry(), QRect(1, 47, 898, 552));
    EXPECT_EQ(button(u"图形按钮_关闭"_s)->x(), 854);

    // The left edge, on the strip beside the tab control: the right edge
    // stays, and the minimum holds.
    moveTo({0, 300});
    ASSERT_EQ(window->resizeZone(), u"左"_s);
    press({0, 300});
    // The pointer goes 203 right from the left edge, which would leave 900 - 203 = 697, below the
    // 800 minimum; the width stops at 800, so the left edge moves only 100 and the right edge
    // stays at start + 900.
    moveTo(local({203, 300}, start));
    release(local({203, 300}, start));
    EXPECT_EQ(window->geometry(), QRect(start + QPoint(100, 0), QSize(800, 600)));
}

TEST_F(MainWindowTest, PressAfterLeavingAZoneMovesTheWindow)
{
    open();
    show();
    const QPoint start = window->pos();
    moveTo({799, 300});
    moveTo({400, 30});
    EXPECT_TRUE(window->resizeZone().isEmpty());
    // Passing over the right edge and then onto the background at (400, 30) cleared the zone, so
    // this press moves the window instead of resizing it: 40 right and 20 down, at the same size.
    press({400, 30});
    moveTo(local({440, 50}, start));
    release(local({440, 50}, start));
    EXPECT_EQ(window->geometry(), QRect(start + QPoint(40, 20), QSize(800, 600)));

    // The title drags the window as the background does.
    const QPoint moved = window->pos();
    moveTo({100, 20});
    press({100, 20});
    // This move is still given in unmoved window coordinates, since the window moves only as the
    // event is handled; the release must go through local() because by then it has moved.
    moveTo({110, 25});
    release(local({110, 25}, moved));
    EXPECT_EQ(window->geometry(), QRect(moved + QPoint(10, 5), QSize(800, 600)));
}

TEST_F(MainWindowTest, LayoutStepKeepsTheMinimumAndGrowsTheTabs)
{
    open();
    show();
    // Each case resizes and reads back what the window kept: the minimum is 800×600, the tab
    // control stays at (1, 47) two narrower and 48 shorter than the window, e.g. 1001×700 gives
    // 999×652, and the close button sits 46 from the right edge, so 955 there.
    const struct
    {
        QSize requested;
        QSize kept;
        QSize tabs;
        int closeLeft;
    } cases[] = {
        {{1001, 700}, {1001, 700}, {999, 652}, 955},
        {{700, 600}, {800, 600}, {798, 552}, 754},
        {{800, 500}, {800, 600}, {798, 552}, 754},
    };
    for (const auto &c : cases) {
        window->resize(c.requested);
        EXPECT_EQ(window->size(), c.kept);
        EXPECT_EQ(tabs->geometry(), QRect(QPoint(1, 47), c.tabs));
        EXPECT_EQ(button(u"图形按钮_关闭"_s)->pos(), QPoint(c.closeLeft, 2));
        EXPECT_EQ(button(u"图形按钮_最大化"_s)->pos(), QPoint(c.kept.width() - 72, 2));
        EXPECT_EQ(button(u"图形按钮_还原"_s)->pos(), QPoint(c.kept.width() - 72, 2));
        EXPECT_EQ(button(u"图形按钮_最小化"_s)->pos(), QPoint(c.kept.width() - 99, 2));
        EXPECT_EQ(control<QWidget>(window.get(), u"透明标签1"_s)->pos(), QPoint(38, 2));
    }
}

TEST_F(MainWindowTest, MaximiseAndRestoreSwapTheirButtons)
{
    open();
    show();
    QToolButton *maximise = button(u"图形按钮_最大化"_s);
    QToolButton *restore = button(u"图形按钮_还原"_s);
    EXPECT_TRUE(maximise->isVisible());
    EXPECT_FALSE(restore->isVisible());

    QTest::mouseClick(maximise, Qt::LeftButton);
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(maximise->isVisible());
    EXPECT_TRUE(restore->isVisible());
    // Restore takes the very place of maximise, so the two never show side by side.
    EXPECT_EQ(restore->geometry(), maximise->geometry());

    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(maximise->isVisible());
    EXPECT_FALSE(restore->isVisible());

    // A state change the window system makes swaps them too.
    window->setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(maximise->isVisible());
    EXPECT_TRUE(restore->isVisible());
}

TEST_F(MainWindowTest, MinimiseAndCloseButtons)
{
    open();
    show();
    QTest::mouseClick(button(u"图形按钮_最小化"_s), Qt::LeftButton);
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(programEnds, 0);
    QTest::mouseClick(button(u"图形按钮_关闭"_s), Qt::LeftButton);
    EXPECT_EQ(programEnds, 1);
}

// The reader list once showed the readers of before a clearing or an
// import until refreshed by hand; it now follows any change on a visit.
TEST_F(MainWindowTest, PageVisitsShowTheReadersAsTheyNowAreAndTheBackupListEachTime)
{
    open();
    show();
    auto *backups = control<QListWidget>(window.get(), u"列表框1"_s);
    auto *readers = control<QTableView>(window.get(), u"超级列表框_显示读者信息"_s);
    const auto addReader = [this](const QString &card) {
        ASSERT_TRUE(
            database.execute(u"insert into 读者数据 values('班','名',?,'0','0','0')"_s, {card}));
    };

    // Rows go straight into the reader table through the database, not through the window, so only
    // a page visit can make the window show them.
    addReader(u"1"_s);
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库2016年3月21日.sdb"_s), "x"));
    tabs->setCurrentIndex(4);
    EXPECT_EQ(readers->model()->rowCount(), 1);
    EXPECT_FALSE(window->readerListPending());
    // The backup file exists but the list on page 1 still shows none: that list is read when its
    // page is visited, and page 1 has not been visited yet.
    EXPECT_EQ(backups->count(), 0);

    addReader(u"2"_s);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(backups->count(), 1);
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库2016年3月22日.sdb"_s), "x"));
    tabs->setCurrentIndex(4);
    EXPECT_EQ(readers->model()->rowCount(), 2); // changed since the last visit
    tabs->setCurrentIndex(1);
    // The second file is counted because the list is read anew on each visit, not kept from the
    // first.
    EXPECT_EQ(backups->count(), 2);
}

// Every text a page shows: labels, boxes, and every cell of its lists.
QStringList shownTexts(QWidget *page)
{
    // Texts are gathered flat with no page order kept, so callers only search the joined result
    // for a marker.
    QStringList texts;
    for (const auto *label : page->findChildren<QLabel *>())
        texts << label->text();
    for (const auto *box : page->findChildren<QLineEdit *>())
        texts << box->text();
    for (const auto *view : page->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        // A view with no model yet has nothing to show and is skipped.
        if (model == nullptr)
            continue;
        // Two levels: the overdue page groups its loans under the classes.
        const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column)
                    texts << model->index(row, column, parent).data().toString();
                walk(model->index(row, 0, parent));
            }
        };
        walk({});
    }
    return texts;
}

// A restore replaces the whole library: no page may go on showing what the
// backup does not hold, whatever it showed before.
TEST_F(MainWindowTest, AfterARestoreEveryPageShowsTheRestoredData)
{
    open();
    show();
    // An old book and reader go in before the backup is made, so the backup holds a library that
    // differs from what follows; row 0 of the backup list later picks it.
    ASSERT_TRUE(database.execute(u"insert into 图书数据 (图书编号, 书名) values('A1','旧书')"_s));
    ASSERT_TRUE(
        database.execute(u"insert into 读者数据 values('初一(1)班','甲','1','0','0','0')"_s));
    tabs->setCurrentIndex(1);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_备份数据库"_s), Qt::LeftButton);

    // Since the backup: a new book lent to a new reader, long overdue.
    const QString marker = u"备份之后"_s;
    // Every value written after the backup carries the marker text, so one substring search finds
    // any page still showing this data.
    ASSERT_TRUE(database.execute(u"insert into 图书数据 (图书编号, 书名) values('B9',?)"_s,
                                 {marker + u"的书"_s}));
    ASSERT_TRUE(database.execute(u"insert into 读者数据 values('初一(1)班',?,'9','B9|',"
                                 u"'2016年1月4日|',?)"_s,
                                 {marker + u"的读者"_s, marker + u"的书|"_s}));
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('B9','9')"_s));
    ASSERT_TRUE(
        database.execute(u"insert into 借阅报表 values('2016','B9',?,?,'2016年1月4日','')"_s,
                         {marker + u"的书"_s, u"初一(1)班 "_s + marker + u"的读者"_s}));

    // Each page made to show it, as the librarian would have seen it.
    for (int index = 0; index < tabs->count(); ++index)
        tabs->setCurrentIndex(index);
    // With every page visited once, the searches and the scan below make the pages that need an
    // action show the marker too.
    tabs->setCurrentIndex(6);
    control<QLineEdit>(window.get(), u"编辑框_借书证号_借书还书"_s)->setText(u"9"_s);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_查询借书情况"_s), Qt::LeftButton);
    tabs->setCurrentIndex(3);
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_查阅借阅报表"_s), Qt::LeftButton);
    tabs->setCurrentIndex(5);
    control<QComboBox>(window.get(), u"组合框1"_s)->setCurrentIndex(3); // every book
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_搜索图书"_s), Qt::LeftButton);
    tabs->setCurrentIndex(7);
    auto *scanBox = control<QLineEdit>(window.get(), u"编辑框_扫码"_s);
    // Pending events are run before and after the scan so the page has handled it before its texts
    // are read.
    QApplication::processEvents();
    scanBox->setText(u"9"_s);
    QTest::keyClick(scanBox, Qt::Key_Return);
    QApplication::processEvents();
    QStringList showing;
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        // A page counts as showing the data when the marker appears anywhere among its joined
        // texts.
        if (shownTexts(tabs->page(index)).join(u'\n').contains(marker))
            showing << tabs->tabText(index);
    }
    // The test's own check: these pages did show the data to be undone.
    EXPECT_GE(showing.size(), 6) << showing.join(u' ').toStdString();

    tabs->setCurrentIndex(1);
    control<QListWidget>(window.get(), u"列表框1"_s)->setCurrentRow(0);
    // The confirmation answer is prepared before the click, since the restore asks for it while
    // the click is handled.
    dialogs.answerConfirmations({true});
    QTest::mouseClick(control<QPushButton>(window.get(), u"按钮_恢复备份"_s), Qt::LeftButton);
    ASSERT_TRUE(dialogs.noticeTexts().constLast().startsWith(u"数据库已恢复为"_s));

    // The scan page's log is the record of this sitting: it keeps what was
    // scanned.
    const QStringList keepTheirLists{u"扫码借还"_s};
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        if (keepTheirLists.contains(tabs->tabText(index)))
            continue;
        // Every other page, visited again after the restore, must have dropped the marker from all
        // its labels, boxes and list cells.
        const QString texts = shownTexts(tabs->page(index)).join(u'\n');
        EXPECT_FALSE(texts.contains(marker)) << tabs->tabText(index).toStdString();
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab go round the pages and F2 opens the scan
// page; each page opens with the cursor in its obvious box, text selected.
// Pages fill the tab control and its tab bar is drawn over their top band:
// a control placed there is hidden in part.
TEST_F(MainWindowTest, NoControlOfAPageLiesUnderTheTabs)
{
    open();
    show();
    const auto *tabBar = tabs->findChild<QTabBar *>();
    ASSERT_TRUE(tabBar);
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        QWidget *page = tabs->page(index);
        // Only a page's direct children are checked, each placed in the tab control's coordinates
        // so it can be compared with the tab bar's geometry.
        for (const QWidget *control : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Hidden controls are skipped, since only what is drawn can be covered.
            if (!control->isVisible())
                continue;
            const QRect placed(control->mapTo(tabs, QPoint(0, 0)), control->size());
            EXPECT_FALSE(placed.intersects(tabBar->geometry()))
                << tabs->tabText(index).toStdString() << ": "
                << control->objectName().toStdString();
        }
    }
}

// At the window's smallest size every button of every page shows its whole
// text.
TEST_F(MainWindowTest, EveryButtonShowsItsWholeText)
{
    open();
    show();
    window->resize(window->minimumSize());
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        for (const auto *button : tabs->page(index)->findChildren<QPushButton *>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            // The & marks a shortcut letter and is not drawn, so it is removed before measuring; 8
            // pixels are allowed for the margins, e.g. text 72 wide needs a button at least 80
            // wide.
            const QString text = QString(button->text()).remove(u'&');
            const int needed = button->fontMetrics().horizontalAdvance(text) + 8;
            EXPECT_LE(needed, button->width())
                << tabs->tabText(index).toStdString() << ": " << button->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, TabLeavesEveryListOfEveryPage)
{
    open();
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (int index = 0; index < tabs->count(); ++index) {
        // An item view with tab key navigation on takes Tab to move between its cells, so the key
        // would never leave the list.
        for (const auto *view : tabs->page(index)->findChildren<QAbstractItemView *>())
            EXPECT_FALSE(view->tabKeyNavigation())
                << tabs->tabText(index).toStdString() << ": " << view->objectName().toStdString();
    }
    // The books page's sample table, as a keyboard user meets it.
    tabs->setCurrentIndex(2);
    auto *sample = tabs->page(2)->findChild<QTableWidget *>();
    ASSERT_TRUE(sample);
    sample->setFocus();
    // The key goes to the window handle, so it reaches the focused table as a real key press
    // would.
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), sample);
}

TEST_F(MainWindowTest, PageKeysAndTheBoxEachPageOpensWith)
{
    open();
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Names the focused widget by object name, or gives an empty string when nothing has focus.
    const auto focusedName = [this] {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    };
    const auto key = [this](Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), code, modifiers);
    };
    EXPECT_EQ(tabs->currentIndex(), 6);
    EXPECT_EQ(focusedName(), u"编辑框_借书证号_借书还书"_s);

    // From page 6, Ctrl+Tab steps forward and wraps from 12 to 0, Ctrl+Shift+Tab steps back, and
    // F2 jumps from page 4 to the scan page 7; Qt delivers Shift+Tab as Key_Backtab, so the
    // backward rows send that key with both modifiers.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        QString box;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 7, u"编辑框_扫码"_s},
        {Qt::Key_Tab, Qt::ControlModifier, 8, u"列表_预约"_s},
        {Qt::Key_Tab, Qt::ControlModifier, 9, u"组合框_班别"_s},
        {Qt::Key_Tab, Qt::ControlModifier, 10, u"日期_起始"_s},
        {Qt::Key_Tab, Qt::ControlModifier, 11, u"编辑框_盘点扫描"_s},
        {Qt::Key_Tab, Qt::ControlModifier, 12, u"编辑框_标签图书编号"_s},
        {Qt::Key_Tab, Qt::ControlModifier, 0, u"编辑框_旧密码"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 12, u"编辑框_标签图书编号"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 11, u"编辑框_盘点扫描"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 10, u"日期_起始"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 9, u"组合框_班别"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 8, u"列表_预约"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 7, u"编辑框_扫码"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 6,
         u"编辑框_借书证号_借书还书"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 5, u"编辑框_要搜索的书名"_s},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4, u"编辑框_转到借书证号"_s},
        {Qt::Key_F2, {}, 7, u"编辑框_扫码"_s},
    };
    for (const auto &step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(tabs->currentIndex(), step.page) << step.box.toStdString();
        EXPECT_EQ(focusedName(), step.box);
        auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // Only line edits are checked for a selection; the other focused controls in the table
        // have no text to select.
        if (box) {
            EXPECT_EQ(box->selectedText(), box->text()) << step.box.toStdString();
        }
    }
}

TEST_F(MainWindowTest, TeardownClosesTheData)
{
    open();
    ASSERT_TRUE(database.isOpen());
    // Destroying the window is what closes the fixture's database.
    window.reset();
    EXPECT_FALSE(database.isOpen());
}

} // namespace
