/*
 * Tests drive the catalogue search page through its fixture: they add books, readers and raw table
 * rows, then type, commit input-method text, click or press keys, and check the results list, the
 * status label, the clipboard, exported files and the recorded dialogs. The fixture's dialogs
 * object records every notice and hands out queued answers (choices, file names, inputs) in order.
 * Each test therefore queues answers, or clears what earlier steps recorded, before the trigger
 * that consumes them. The fixture's clock fixes the due dates and overdue marks that are checked.
 */
#include "catalogue/searchpage.h"
#include "pagefixture.h"
#include "records/marcfile.h"
#include "records/marcmapping.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class SearchPageTest : public test::PageFixture<SearchPage>
{
protected:
    // Chinese comes through the input method, a character at a time.
    static void commit(QLineEdit *box, const QString &text)
    {
        // The event carries only a commit string, so the box gets the text as finished
        // input-method input rather than key presses; successive calls add to what the box already
        // holds (红, then 楼, then 梦).
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(box, &event);
    }
    void chooseKind(int index) const
    {
        // Index 3 browses all books and index 0 is the title search, as the browsing test shows.
        test::control<QComboBox>(page.get(), u"组合框1"_s)->setCurrentIndex(index);
    }
};

TEST_F(SearchPageTest, TitleSearchListsRowsAndCopiesTheSelectedBookNumber)
{
    addBook(u"A00001"_s, u"红楼梦"_s, {}, u"曹雪芹"_s, u"文学书架一"_s);
    addBook(u"A00002"_s, u"红楼梦新证"_s);
    addBook(u"A00003"_s, u"西游记"_s);
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    click(u"按钮_搜索图书"_s);
    // Two of the three books contain 红楼; the label reports both counts.
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(),
              u"查询结束，耗时0秒，搜索到2个记录，当前图书总数：3"_s);
    const QString results = u"超级列表框_显示图书搜索结果"_s;
    // Column 0 numbers the rows from 1, and columns 2 and 4 stay empty for the book added without
    // an author or shelf.
    EXPECT_EQ(rowTexts(results, 0), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(rowTexts(results, 1), (QStringList{u"红楼梦"_s, u"红楼梦新证"_s}));
    EXPECT_EQ(rowTexts(results, 2), (QStringList{u"曹雪芹"_s, u""_s}));
    EXPECT_EQ(rowTexts(results, 4), (QStringList{u"文学书架一"_s, u""_s}));

    // Row 1 is the second, zero-based, so its number fills the selected-number box.
    selectRow(results, 1);
    EXPECT_EQ(edit(u"编辑框_选中的图书编号"_s)->text(), u"A00002"_s);
    click(u"按钮_复制图书编号"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"A00002"_s);
    // Copying also shows one notice whose text is the number and whose title names the clipboard.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, u"A00002"_s);
    EXPECT_EQ(dialogs.shown()[0].title, u"剪辑板的内容"_s);
}

// The results shown (or the rows selected) go out as MARC records; the
// format is asked, MARCXML when the name says so.
TEST_F(SearchPageTest, TheResultsAreExportedAsMarcRecords)
{
    auto *view = list(u"超级列表框_显示图书搜索结果"_s);
    QAction *exportMarc = test::control<QAction>(view, u"动作_导出MARC记录"_s);
    // Before any search there is nothing to export: one notice and no format question.
    exportMarc->trigger();
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"没有可导出的图书：请先搜索"_s});

    addBook(u"A00001"_s, u"红楼梦"_s, u"9787020002207"_s, u"曹雪芹"_s);
    addBook(u"A00002"_s, u"红楼梦新证"_s);
    addBook(u"A00003"_s, u"西游记"_s);
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    click(u"按钮_搜索图书"_s);
    const QString all = folder.file(u"found.mrc"_s);
    const QString one = folder.file(u"one.xml"_s);
    dialogs.clear();
    // Answers are used in order. The first export takes format 0 (CNMARC) and the second takes 1
    // (MARC21). The third gets -1 and stops, so only two file names are queued.
    dialogs.answerChoices({0, 1, -1});
    dialogs.answerFileChoices({all, one});
    exportMarc->trigger();
    // With a row selected the second export covers that row alone.
    selectRow(u"超级列表框_显示图书搜索结果"_s, 1);
    exportMarc->trigger();
    exportMarc->trigger(); // the format not chosen: nothing asked further
    EXPECT_EQ(dialogs.noticeTexts(),
              (QStringList{u"共导出 2 条 MARC 记录"_s, u"共导出 1 条 MARC 记录"_s}));

    // Each written file with the format and book numbers it must hold, in list order.
    const struct
    {
        QString path;
        MarcFormat format;
        QStringList numbers;
    } files[] = {
        {all, MarcFormat::Cnmarc, {u"A00001"_s, u"A00002"_s}},
        {one, MarcFormat::Marc21, {u"A00002"_s}},
    };
    for (const auto &file : files) {
        // An empty refusal means the file parsed; XML is expected exactly when the name ends in
        // .xml.
        const MarcReading reading = readMarc(test::readFileBytes(file.path), MarcEncoding::Detect);
        ASSERT_EQ(reading.refusal, QString()) << file.path.toStdString();
        EXPECT_EQ(reading.isXml, file.path.endsWith(u".xml"_s));
        QStringList numbers;
        for (const MarcRecord &record : reading.records) {
            EXPECT_EQ(marcFormatOf(record), file.format);
            // The book number sits in 905$b in CNMARC and in 852$p in MARC21.
            numbers << record.subfield(file.format == MarcFormat::Cnmarc ? u"905"_s : u"852"_s,
                                       file.format == MarcFormat::Cnmarc ? u'b' : u'p');
        }
        EXPECT_EQ(numbers, file.numbers) << file.path.toStdString();
    }
}

TEST_F(SearchPageTest, ReservingFromTheResultsAsksForTheCard)
{
    addBook(u"A00001"_s, u"红楼梦"_s);
    addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s, u"A00001|"_s, u"2016-03-20 10:00:00|"_s,
              u"红楼梦|"_s);
    addReader(u"初一(3)班"_s, u"李四"_s, u"201409002"_s);
    // The row in 借出数据 marks A00001 as lent to 张三, matching his reader fields above.
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00001', '201409001')"_s));
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    click(u"按钮_搜索图书"_s);
    const QString results = u"超级列表框_显示图书搜索结果"_s;
    // The action is both a child of the list and one of its actions, so it appears on the list's
    // context menu.
    auto *reserve = list(results)->findChild<QAction *>(u"动作_预约"_s);
    ASSERT_NE(reserve, nullptr);
    EXPECT_TRUE(list(results)->actions().contains(reserve));

    // Without a selected row the action only asks for one.
    reserve->trigger(); // no row chosen yet
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请先选择要预约的图书"_s});
    dialogs.clear();
    selectRow(results, 0);
    // The queued input answers the card prompt with 李四's number.
    dialogs.answerInputs({u"201409002"_s});
    reserve->trigger();
    // Nobody else has reserved the book, so 李四 is first in the queue.
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"已预约《红楼梦》，排在第 1 位"_s});
    EXPECT_EQ(tableRows(u"预约记录"_s).size(), 1);
}

TEST_F(SearchPageTest, MissingInputPutsTheFocusInItsBox)
{
    expectDisabledDuringNotices(u"按钮_搜索图书"_s);
    type(u"编辑框_要搜索的书名"_s, u""_s);
    click(u"按钮_搜索图书"_s);
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(), u"请输入要搜索的内容"_s);
    EXPECT_TRUE(hasFocus(u"编辑框_要搜索的书名"_s));

    type(u"编辑框_要搜索的书名"_s, u"书"_s);
    // A row count of 0 is refused by notice, and the focus moves to that box instead of the title
    // box.
    type(u"编辑框_每页行数"_s, u"0"_s);
    click(u"按钮_搜索图书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请输入大于0的数"_s});
    EXPECT_TRUE(hasFocus(u"编辑框_每页行数"_s));
}

TEST_F(SearchPageTest, BrowsingEnablesPagingAndNumbersRowsThroughTheTable)
{
    EXPECT_FALSE(button(u"按钮_上页"_s)->isEnabled());
    // The seven inserts go in one transaction.
    ASSERT_TRUE(database.beginTransaction());
    for (int i = 1; i <= 7; ++i)
        addBook(u"B%1"_s.arg(i), u"书"_s);
    ASSERT_TRUE(database.commitTransaction());

    // Browsing clears and disables the title box and enables the paging buttons.
    chooseKind(3);
    EXPECT_EQ(edit(u"编辑框_要搜索的书名"_s)->text(), u""_s);
    EXPECT_FALSE(edit(u"编辑框_要搜索的书名"_s)->isEnabled());
    EXPECT_TRUE(button(u"按钮_上页"_s)->isEnabled());
    type(u"编辑框_每页行数"_s, u"3"_s);
    click(u"按钮_搜索图书"_s);
    const QString results = u"超级列表框_显示图书搜索结果"_s;
    // Seven books at three per page: page two shows rows 4 to 6, so the numbers run on across
    // pages.
    EXPECT_EQ(rowTexts(results, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    click(u"按钮_下页"_s);
    EXPECT_EQ(rowTexts(results, 0), (QStringList{u"4"_s, u"5"_s, u"6"_s}));
    click(u"按钮_上页"_s);
    EXPECT_EQ(rowTexts(results, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(), u"浏览全部图书，当前图书总数：7"_s);

    // Going back to the title search keeps the text set while browsing, disables next-page and
    // leaves the earlier rows until a search runs.
    type(u"编辑框_要搜索的书名"_s, u"留着"_s);
    chooseKind(0);
    EXPECT_TRUE(edit(u"编辑框_要搜索的书名"_s)->isEnabled());
    EXPECT_EQ(edit(u"编辑框_要搜索的书名"_s)->text(), u"留着"_s);
    EXPECT_FALSE(button(u"按钮_下页"_s)->isEnabled());
    EXPECT_EQ(rowTexts(results, 0).size(), 3); // a kind change does not search
}

// Each keystroke in the title box lists the matches at once, with where
// each book is; the button afterwards still reports as it always did.
TEST_F(SearchPageTest, TypingListsMatchesWithStateAndPagePosition)
{
    addBook(u"A00001"_s, u"红楼梦"_s, {}, u"曹雪芹"_s);
    addBook(u"A00002"_s, u"红楼梦新证"_s, {}, u"周汝昌"_s);
    addBook(u"A00003"_s, u"红岩"_s);
    addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s, u"A00002|"_s, u"2016-03-20 10:00:00|"_s,
              u"红楼梦新证|"_s);
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00002', '201409001')"_s));
    // One row per page, so three matches read as page 1 of 3.
    type(u"编辑框_每页行数"_s, u"1"_s);

    QLineEdit *box = edit(u"编辑框_要搜索的书名"_s);
    box->clear();
    box->setFocus();
    const QString results = u"超级列表框_显示图书搜索结果"_s;
    // A single committed character lists every match at once; column 3 holds the book numbers.
    commit(box, u"红"_s);
    EXPECT_EQ(rowTexts(results, 3), (QStringList{u"A00001"_s, u"A00002"_s, u"A00003"_s}));
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(), u"第 1 / 3 页，共 3 本"_s);
    commit(box, u"楼"_s);
    EXPECT_EQ(rowTexts(results, 1), (QStringList{u"红楼梦"_s, u"红楼梦新证"_s}));
    // Column 5 shows shelf or lender (card and name), column 6 the due date, left empty for a book
    // on the shelf.
    EXPECT_EQ(rowTexts(results, 5), (QStringList{u"在架"_s, u"借出 201409001 张三"_s}));
    EXPECT_EQ(rowTexts(results, 6), (QStringList{u""_s, u"2016年3月25日"_s}));
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(), u"第 1 / 2 页，共 2 本"_s);

    // Past its due date a lent book stands out, as overdue loans do in the
    // loan lists.
    const QAbstractItemModel *model = list(results)->model();
    // Before the clock passes the due date no row has a foreground colour.
    EXPECT_FALSE(model->index(1, 0).data(Qt::ForegroundRole).isValid());
    // On 26 March the 25 March due date is past; the next keystroke lists again, and only the lent
    // row is coloured.
    clock.set(QDateTime(QDate(2016, 3, 26), QTime(9, 0)));
    commit(box, u"梦"_s);
    ASSERT_EQ(rowTexts(results, 3), (QStringList{u"A00001"_s, u"A00002"_s}));
    EXPECT_FALSE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model->index(1, 0).data(Qt::ForegroundRole).isValid());

    // A click on a heading sorts; a second one turns the order round.
    QHeaderView *heading = list(results)->horizontalHeader();
    // The click lands 5 pixels inside the heading of column 2, the author column.
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                      QPoint(heading->sectionViewportPosition(2) + 5, 5));
    const QStringList byAuthor = rowTexts(results, 2);
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                      QPoint(heading->sectionViewportPosition(2) + 5, 5));
    QStringList reversed = rowTexts(results, 2);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(byAuthor, reversed);
    // The two authors differ, so the second click must really change the order.
    EXPECT_NE(byAuthor, rowTexts(results, 2));

    // Emptying the box empties the list.
    box->selectAll();
    // Backspace over the selected text empties the box, which clears the list and restores the
    // prompt.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_TRUE(rowTexts(results, 0).isEmpty());
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(), u"请输入要搜索的内容"_s);

    type(u"编辑框_每页行数"_s, u"500"_s);
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    // A button search reports elapsed time and totals instead of the page position typed searches
    // show.
    click(u"按钮_搜索图书"_s);
    EXPECT_EQ(label(u"透明标签_显示图书搜索结果"_s)->text(),
              u"查询结束，耗时0秒，搜索到2个记录，当前图书总数：3"_s);
}

// Off by default, the options widen the list shown at once, from the
// keyboard alone, and a page made later (the next run) finds them as left.
TEST_F(SearchPageTest, ChineseOptionsApplyAtOnceAndAreRemembered)
{
    addBook(u"A00001"_s, u"红楼梦"_s);
    addBook(u"A00002"_s, u"東坡詞選"_s);
    addBook(u"A00003"_s, u"东坡文集"_s);
    page->show();
    auto *acrossScripts = test::control<QCheckBox>(page.get(), u"选择框_繁简通查"_s);
    auto *initials = test::control<QCheckBox>(page.get(), u"选择框_拼音首字母"_s);
    EXPECT_FALSE(acrossScripts->isChecked());
    EXPECT_FALSE(initials->isChecked());

    QLineEdit *box = edit(u"编辑框_要搜索的书名"_s);
    box->clear();
    // With both options off, the simplified text matches only the simplified title.
    commit(box, u"东坡"_s);
    const QString results = u"超级列表框_显示图书搜索结果"_s;
    EXPECT_EQ(rowTexts(results, 3), QStringList{u"A00003"_s});

    acrossScripts->setFocus();
    // Space ticks the across-scripts box, and the list refreshes at once to add the traditional
    // title.
    QTest::keyClick(acrossScripts, Qt::Key_Space);
    EXPECT_EQ(rowTexts(results, 3), (QStringList{u"A00002"_s, u"A00003"_s}));
    // Tab goes along the line, left to right.
    QTest::keyClick(acrossScripts, Qt::Key_Tab);
    EXPECT_EQ(page->focusWidget(), initials);

    box->clear();
    // Pinyin initials match nothing until that option is ticked.
    commit(box, u"hlm"_s);
    EXPECT_TRUE(rowTexts(results, 3).isEmpty());
    initials->setFocus();
    QTest::keyClick(initials, Qt::Key_Space);
    EXPECT_EQ(rowTexts(results, 3), QStringList{u"A00001"_s});
    // The search button uses them too.
    click(u"按钮_搜索图书"_s);
    EXPECT_EQ(rowTexts(results, 3), QStringList{u"A00001"_s});

    // A new page on the same context reads back the saved ticks, and its search carries the
    // initials option.
    SearchPage later(context);
    later.show();
    EXPECT_TRUE(test::control<QCheckBox>(&later, u"选择框_繁简通查"_s)->isChecked());
    EXPECT_TRUE(test::control<QCheckBox>(&later, u"选择框_拼音首字母"_s)->isChecked());
    EXPECT_TRUE(later.bookSearch().titleOptions().initials);
}

// Titles sort as a Chinese list does (by pinyin), numbers inside texts by
// their value.
TEST_F(SearchPageTest, HeadingsSortTitlesByPinyinAndNumbersByValue)
{
    addBook(u"A1"_s, u"西游记 第10册"_s);
    addBook(u"A2"_s, u"阿Q正传"_s);
    addBook(u"A3"_s, u"西游记 第2册"_s);
    addBook(u"A4"_s, u"红楼梦"_s);
    QLineEdit *box = edit(u"编辑框_要搜索的书名"_s);
    box->clear();
    // Committing % lists all four books for the sort.
    commit(box, u"%"_s);
    const QString results = u"超级列表框_显示图书搜索结果"_s;
    list(results)->sortByColumn(1, Qt::AscendingOrder);
    // Pinyin puts 阿 before 红 before 西, and 第2册 comes before 第10册 by the number's value, not by
    // text.
    EXPECT_EQ(rowTexts(results, 3), (QStringList{u"A2"_s, u"A4"_s, u"A3"_s, u"A1"_s}));
}

TEST_F(SearchPageTest, DoubleClickShowsTheBookWithItsLendings)
{
    addBook(u"A00001"_s, u"红楼梦"_s);
    // Two report rows belong to A00001; the A00002 row must not reach its history.
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2015', 'A00001', '红楼梦', '初一(3)班张三', '2015-09-01', '2015-09-04')"_s));
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2016', 'A00001', '红楼梦', '初二(1)班李四', '2016-03-20', '')"_s));
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2016', 'A00002', '西游记', '初二(1)班李四', '2016-03-20', '')"_s));
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    click(u"按钮_搜索图书"_s);
    // Enter on the current row opens it, as a double-click does.
    QTableView *results = list(u"超级列表框_显示图书搜索结果"_s);
    // Enter opens the current row, so one is made current before the key.
    results->setCurrentIndex(results->model()->index(0, 1));
    results->setFocus();
    QTest::keyClick(results, Qt::Key_Return);
    auto *details = page->findChild<QDialog *>(u"图书详情"_s);
    ASSERT_NE(details, nullptr);
    const auto *history = details->findChild<QTableView *>(u"借阅记录"_s);
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->model()->rowCount(), 2);
    EXPECT_EQ(history->model()->index(0, 1).data().toString(), u"初一(3)班张三"_s);
    // The open lending has no return date, so column 3 of the second row is empty.
    EXPECT_EQ(history->model()->index(1, 3).data().toString(), u""_s);
    details->close();
}

// A double-click on a row once opened the details twice (as a double-click
// and as an activation); it opens one window, and Esc closes it.
TEST_F(SearchPageTest, DoubleClickOpensOneDetailsWindowThatEscCloses)
{
    addBook(u"A00001"_s, u"红楼梦"_s);
    page->show();
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    click(u"按钮_搜索图书"_s);
    QTableView *results = list(u"超级列表框_显示图书搜索结果"_s);
    // The click and double-click both aim at the centre of the first row's title cell.
    const QPoint onRow = results->visualRect(results->model()->index(0, 1)).center();
    ASSERT_EQ(results->model()->rowCount(), 1);
    // As the window system delivers it: a click, then the second press as
    // a double-click.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, onRow);
    QList<QDialog *> opened = page->findChildren<QDialog *>(u"图书详情"_s);
    // Exactly one details dialog exists after the click pair.
    ASSERT_EQ(opened.size(), 1);
    QDialog *details = opened.first();
    EXPECT_TRUE(details->isVisible());
    // Esc hides the details dialog.
    QTest::keyClick(details, Qt::Key_Escape);
    EXPECT_FALSE(details->isVisible());
}

} // namespace
