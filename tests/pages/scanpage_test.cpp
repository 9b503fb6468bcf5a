// The counter pages driven as a librarian with a barcode scanner does: key
// events only, into whichever control has the focus.
#include "circulation/lendingpage.h"
#include "circulation/lendingrules.h"
#include "circulation/lendingrulespage.h"
#include "circulation/receiptoutput.h"
#include "circulation/reservations.h"
#include "circulation/scanpage.h"
#include "pagefixture.h"
#include "session/schoolname.h"
#include "store/schema.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QSet>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Types into the focused control as a scanner does: the code, then Enter.
void scanInto(QWidget *page, const QString &code)
{
    QWidget *focused = page->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, code);
    QTest::keyClick(page->focusWidget(), Qt::Key_Return);
}

class HeardSignals final : public ScanSignal
{
public:
    explicit HeardSignals(QList<ScanKind> &heard) : m_heard(heard) { }
    void sound(ScanKind kind) override { m_heard << kind; }

private:
    QList<ScanKind> &m_heard;
};

class ScanPageTest : public test::PageFixture<ScanPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s);
        addReader(u"初一(4)班"_s, u"李四"_s, u"201409002"_s);
        addBook(u"A00001"_s, u"红楼梦"_s);
        addBook(u"A00002"_s, u"西游记"_s, u"9787000000002"_s);
        page->setSignal(std::make_unique<HeardSignals>(heard));
        page->show();
        // Focus moves with Tab and selects as it does for the librarian only
        // in the active window.
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    QLineEdit *box() const { return edit(u"编辑框_扫码"_s); }
    QString result() const { return label(u"标签_扫码结果"_s)->text(); }
    QString reader() const { return label(u"标签_当前读者"_s)->text(); }
    QStringList actions(int column) const { return rowTexts(u"列表_扫码记录"_s, column); }
    // After every scan: the box has the focus and its whole text is selected.
    void expectReadyForTheNextScan() const
    {
        EXPECT_TRUE(hasFocus(u"编辑框_扫码"_s));
        EXPECT_EQ(box()->selectedText(), box()->text());
    }

    QList<ScanKind> heard;
};

TEST_F(ScanPageTest, CardsBooksAndRefusalsEachGiveTheirSignal)
{
    expectReadyForTheNextScan();
    scanInto(page.get(), u"A00001"_s);
    EXPECT_EQ(result(), u"请先扫描借书证"_s);
    expectReadyForTheNextScan();

    // The next scan replaces the selected text.
    scanInto(page.get(), u"201409001"_s);
    EXPECT_EQ(box()->text(), u"201409001"_s);
    EXPECT_EQ(reader(), u"当前读者  班别：初一(3)班  姓名：张三  已借图书：0 本"_s);
    scanInto(page.get(), u"A00001"_s);
    scanInto(page.get(), u"9787000000002"_s); // a printed barcode stands for its book
    EXPECT_EQ(result(), u"《西游记》借给 初一(3)班 张三"_s);
    EXPECT_EQ(rowTexts(u"列表_当前读者借阅"_s, 0), (QStringList{u"A00001"_s, u"A00002"_s}));
    EXPECT_EQ(rowTexts(u"列表_当前读者借阅"_s, 3),
              (QStringList{u"2016年3月26日"_s, u"2016年3月26日"_s}));

    // 李四 brings 张三's A00001: the page asks whether it goes on to 李四;
    // closing the box only returns it.
    scanInto(page.get(), u"201409002"_s);
    EXPECT_TRUE(box()->styleSheet().contains(scanColour(ScanKind::Reader)));
    scanInto(page.get(), u"A00001"_s);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown().constFirst().text.startsWith(
        u"《红楼梦》借给了 初一(3)班 张三（201409001）。还书后借给 初一(4)班 李四？"_s));
    EXPECT_EQ(result(), u"《红楼梦》已由 初一(3)班 张三（201409001）归还"_s);
    EXPECT_TRUE(box()->styleSheet().contains(scanColour(ScanKind::Returned)));
    EXPECT_EQ(reader(), u"当前读者  班别：初一(4)班  姓名：李四  已借图书：0 本"_s);
    scanInto(page.get(), u"nothing"_s);
    EXPECT_EQ(result(), u"无此借书证号或图书编号：nothing"_s);
    expectReadyForTheNextScan();

    // Newest first: time, action, book, reader.
    EXPECT_EQ(
        actions(1),
        (QStringList{u"拒绝"_s, u"还书"_s, u"读者"_s, u"借书"_s, u"借书"_s, u"读者"_s, u"拒绝"_s}));
    EXPECT_EQ(actions(0).value(0), u"15:40:06"_s);
    EXPECT_EQ(actions(2).value(1), u"A00001 红楼梦"_s);
    EXPECT_EQ(actions(3).value(1), u"初一(3)班 张三（201409001）"_s);
    EXPECT_EQ(heard,
              (QList<ScanKind>{ScanKind::Refused, ScanKind::Reader, ScanKind::Lent, ScanKind::Lent,
                               ScanKind::Reader, ScanKind::Returned, ScanKind::Refused}));
    EXPECT_TRUE(box()->styleSheet().contains(scanColour(ScanKind::Refused)));
    // Four kinds, four colours.
    const QSet<QString> colours{scanColour(ScanKind::Lent), scanColour(ScanKind::Returned),
                                scanColour(ScanKind::Reader), scanColour(ScanKind::Refused)};
    EXPECT_EQ(colours.size(), 4);
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|0"_s, u"A00002|201409001"_s}));
}

// A return to put aside for a reservation has its own colour and sound, and
// F6 renews the current reader's loan.
TEST_F(ScanPageTest, AReservedReturnStandsOutAndF6Renews)
{
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00001"_s);
    ASSERT_EQ(Reservations(database, clock).reserve(u"201409002"_s, u"A00001"_s).result,
              ReservationResult::Done);
    heard.clear();
    QTest::keyClick(box(), Qt::Key_F6);
    EXPECT_EQ(heard, QList<ScanKind>{ScanKind::Refused});
    EXPECT_EQ(result(), u"该书已有其他读者预约，不能续借，请按期归还！"_s);

    scanInto(page.get(), u"A00001"_s);
    EXPECT_EQ(heard.constLast(), ScanKind::ReturnedHeld);
    EXPECT_TRUE(result().endsWith(u"预约：请留给 初一(4)班 李四（201409002）"_s))
        << result().toStdString();
    EXPECT_EQ(actions(1).constFirst(), u"还书·预约"_s);
    EXPECT_TRUE(box()->styleSheet().contains(scanColour(ScanKind::ReturnedHeld)));
    EXPECT_NE(scanColour(ScanKind::ReturnedHeld), scanColour(ScanKind::Returned));

    scanInto(page.get(), u"A00002"_s);
    EXPECT_EQ(heard.constLast(), ScanKind::Lent);
    clock.set(QDateTime(QDate(2016, 3, 24), QTime(9, 0)));
    QTest::keyClick(box(), Qt::Key_F6);
    EXPECT_EQ(heard.constLast(), ScanKind::Renewed);
    EXPECT_EQ(result(), u"《西游记》已续借，应还日期 2016年3月29日"_s);
    EXPECT_TRUE(rowTexts(u"列表_当前读者借阅"_s, 4).constFirst().contains(u"已续借 1 次"_s));
    expectReadyForTheNextScan();
}

TEST_F(ScanPageTest, EscThePauseOrTheNextCardEndsTheReader)
{
    EXPECT_EQ(page->readerIdleMs(), 60 * 1000);
    scanInto(page.get(), u"201409001"_s);
    QTest::keyClick(page->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(page->currentCard().isEmpty());
    EXPECT_EQ(reader(), u"当前读者：无（请扫描借书证）"_s);
    scanInto(page.get(), u"A00001"_s);
    EXPECT_EQ(result(), u"请先扫描借书证"_s);

    page->setReaderIdleMs(50);
    scanInto(page.get(), u"201409001"_s);
    EXPECT_EQ(page->currentCard(), u"201409001"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return page->currentCard().isEmpty(); }, 2000));
    expectReadyForTheNextScan();

    // The pause is the school's rule (a minute unless set), read whenever
    // the page is shown.
    LendingRules rules;
    rules.readerIdleSeconds = 20;
    ASSERT_TRUE(saveLendingRules(database, rules));
    page->hide();
    page->show();
    EXPECT_EQ(page->readerIdleMs(), 20 * 1000);
}

// Off by default; once chosen, each reader's transaction ends in one slip
// (here a PDF in the library's 凭条 folder), and the choice stays with the desk.
TEST_F(ScanPageTest, AReceiptFollowsEachReadersTransactionWhenChosen)
{
    auto *mode = test::control<QComboBox>(page.get(), u"组合框_凭条"_s);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->currentIndex(), 0);
    const QDir slips(QDir(session.dataFolder()).filePath(u"凭条"_s));
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00001"_s);
    QTest::keyClick(page->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(slips.exists());

    mode->setCurrentIndex(3); // PDF, 58 mm
    EXPECT_EQ(savedReceiptMode(), ReceiptMode::Pdf58);
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00002"_s); // lent
    scanInto(page.get(), u"A00001"_s); // back
    EXPECT_EQ(slips.entryList(QDir::Files).size(), 0);
    scanInto(page.get(), u"201409002"_s); // the next pupil ends the first one's
    QStringList files = slips.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QProcess text;
    text.start(u"pdftotext"_s, {u"-raw"_s, slips.filePath(files[0]), u"-"_s});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString said = QString::fromUtf8(text.readAllStandardOutput()).remove(u' ');
    for (const QString &expected :
         {u"张三"_s, u"【借出】《西游记》"_s, u"应还日期："_s, u"【归还】《红楼梦》"_s})
        EXPECT_TRUE(said.contains(expected)) << said.toStdString();
    // The second pupil's lending, ended by Esc, prints at once.
    scanInto(page.get(), u"A00001"_s);
    QTest::keyClick(page->focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(slips.entryList(QDir::Files).size(), 2);
    mode->setCurrentIndex(0);
    EXPECT_EQ(savedReceiptMode(), ReceiptMode::Off);

    // A printer roll asks which printer; with none chosen (here: none there,
    // or the box closed) the choice goes back.
    dialogs.clear();
    mode->setCurrentIndex(1);
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(savedReceiptMode(), ReceiptMode::Off);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(dialogs.noticeTexts(),
                  QStringList{u"这台电脑没有可用的打印机；凭条可以存为 PDF。"_s});
    }
}

// A click elsewhere on the page must not leave the scanner typing into
// nothing: the box takes the focus back.
TEST_F(ScanPageTest, TheBoxTakesTheFocusBackFromThePage)
{
    button(u"按钮_借阅规则"_s)->setFocus();
    EXPECT_FALSE(hasFocus(u"编辑框_扫码"_s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasFocus(u"编辑框_扫码"_s));
}

TEST_F(ScanPageTest, TheSchoolsRulesRefuseWithTheirReason)
{
    ASSERT_TRUE(saveLendingRules(database, {5, 1, true}));
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00001"_s);
    scanInto(page.get(), u"A00002"_s);
    EXPECT_EQ(result(), u"该读者已借 1 本，按规定每人最多可借 1 本，不能再借！"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty()); // a scan never opens a box

    ASSERT_TRUE(saveLendingRules(database, {5, 0, false}));
    clock.advanceSeconds(6 * 86400);
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00002"_s);
    EXPECT_EQ(result(), u"该读者有超期未还的图书，按规定须先还书才能再借！"_s);
    EXPECT_EQ(rowTexts(u"列表_当前读者借阅"_s, 4), QStringList{u"-1"_s});
    EXPECT_EQ(heard.count(ScanKind::Refused), 2);
}

// Whether every heading and cell of a list shows whole in its column.
void expectNothingCut(const QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    const QFontMetrics metrics = view->fontMetrics();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        int widest = metrics.horizontalAdvance(heading);
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(
                widest, metrics.horizontalAdvance(model->index(row, column).data().toString()));
        EXPECT_GE(view->columnWidth(column), widest + 6)
            << view->objectName().toStdString() << ": " << heading.toStdString();
    }
}

// A long title, a long unknown code and the refusal that names it show
// whole in both lists (the log's 说明 was cut at the list's edge); a list
// filled afresh narrows again to what it holds.
TEST_F(ScanPageTest, ListsShowEveryTextWhole)
{
    addBook(u"A00003"_s, u"松涛竹韵：一部关于山林、书院与少年们读书生活的长篇小说（修订版）"_s);
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00003"_s);
    scanInto(page.get(), u"X"_s + QString(60, u'9'));
    ASSERT_EQ(actions(0).size(), 3);
    const QTableView *loans = list(u"列表_当前读者借阅"_s);
    const QTableView *log = list(u"列表_扫码记录"_s);
    expectNothingCut(loans);
    expectNothingCut(log);
    EXPECT_GT(log->horizontalHeader()->length(), log->viewport()->width());

    const int titleWidth = loans->columnWidth(1);
    scanInto(page.get(), u"201409002"_s);
    EXPECT_LT(loans->columnWidth(1), titleWidth);
    expectNothingCut(loans);
}

class LendingKeysTest : public test::PageFixture<LendingPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s);
        addReader(u"初一(4)班"_s, u"李四"_s, u"201409002"_s);
        addBook(u"A00001"_s, u"红楼梦"_s);
        addBook(u"A00002"_s, u"西游记"_s);
        page->show();
        // Focus moves with Tab and selects as it does for the librarian only
        // in the active window.
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    const QString cardBox = u"编辑框_借书证号_借书还书"_s;
    const QString bookBox = u"编辑框_借书编号"_s;
    const QString loans = u"超级列表框_显示借书情况"_s;
    void expectSelectedIn(const QString &name) const
    {
        EXPECT_TRUE(hasFocus(name)) << name.toStdString();
        EXPECT_EQ(edit(name)->selectedText(), edit(name)->text()) << name.toStdString();
    }
};

TEST_F(LendingKeysTest, ACardThenBooksByScannerAlone)
{
    // The page opens with the cursor in the card box, its text selected.
    expectSelectedIn(cardBox);
    scanInto(page.get(), u"201409002"_s);
    EXPECT_EQ(label(u"透明标签_读者信息"_s)->text(),
              u"班别：初一(4)班  姓名：李四  已借图书：0 本"_s);
    expectSelectedIn(bookBox);
    scanInto(page.get(), u"A00001"_s);
    EXPECT_EQ(rowTexts(loans, 0), QStringList{u"A00001"_s});
    expectSelectedIn(bookBox);
    scanInto(page.get(), u"A00002"_s);
    EXPECT_EQ(rowTexts(loans, 0), (QStringList{u"A00001"_s, u"A00002"_s}));
    expectSelectedIn(bookBox);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A refused lending for another reader shows that reader and its log.
    for (int i = 0; i < 3 && !hasFocus(cardBox); ++i)
        QTest::keyClick(page->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(hasFocus(cardBox)) << page->focusWidget()->objectName().toStdString();
    QTest::keyClicks(page->focusWidget(), u"201409001"_s);
    for (int i = 0; i < 3 && !hasFocus(bookBox); ++i)
        QTest::keyClick(page->focusWidget(), Qt::Key_Tab); // past "查询"
    ASSERT_TRUE(hasFocus(bookBox)) << page->focusWidget()->objectName().toStdString();
    QTest::keyClicks(page->focusWidget(), u"A00001"_s);
    QTest::keyClick(page->focusWidget(), Qt::Key_Tab); // "借书"
    QTest::keyClick(page->focusWidget(), Qt::Key_Return); // Enter presses it
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"该图书已借出！"_s);
    EXPECT_EQ(label(u"透明标签_借阅者"_s)->text(), u"借阅者证号：201409002"_s);
    EXPECT_EQ(label(u"透明标签_读者信息"_s)->text(),
              u"班别：初一(3)班  姓名：张三  已借图书：0 本"_s);
    EXPECT_TRUE(rowTexts(loans, 0).isEmpty());
    expectSelectedIn(bookBox);
}

TEST_F(LendingKeysTest, TheLoanListPassesTypingOnAndReturnsByKeys)
{
    scanInto(page.get(), u"201409001"_s);
    scanInto(page.get(), u"A00001"_s);
    // Tab into the list chooses its first row; a scan typed there goes to
    // the book box.
    QTableView *view = list(loans);
    for (int i = 0; i < 8 && page->focusWidget() != view; ++i)
        QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(page->focusWidget(), view);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    QTest::keyClicks(view, u"A00002"_s);
    EXPECT_EQ(edit(bookBox)->text(), u"A00002"_s);
    EXPECT_TRUE(hasFocus(bookBox));

    // The row is still chosen: Tab on to "还书", and Enter.
    for (int i = 0; i < 8 && page->focusWidget() != button(u"按钮_还书"_s); ++i)
        QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(page->focusWidget(), button(u"按钮_还书"_s))
        << page->focusWidget()->objectName().toStdString();
    QTest::keyClick(page->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"还书成功！"_s);
    EXPECT_EQ(tableRows(kLentTable), QStringList{u"A00001|0"_s});
}

} // namespace

namespace {

// The rules box by keys: Enter keeps what was typed, Esc keeps nothing, and
// a file whose rules were never changed gets no settings table.
class RulesBoxTest : public test::LibraryFixture
{ };

TEST_F(RulesBoxTest, EnterSavesTheRulesAndEscLeavesTheFileAlone)
{
    {
        LendingRulesPage box(database, dialogs);
        box.show();
        QTest::keyClick(box.focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
    }
    {
        LendingRulesPage box(database, dialogs);
        box.show();
        QTest::keyClick(box.focusWidget(), Qt::Key_Return); // nothing changed
    }
    EXPECT_FALSE(database.tableExists(u"系统设置"_s));

    LendingRulesPage box(database, dialogs);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    // The period box starts with the focus: a new number, Tab, a limit, Tab,
    // Space to untick "overdue may borrow", Enter.
    QTest::keyClicks(box.focusWidget(), u"14"_s);
    QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
    QTest::keyClick(box.focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box.focusWidget(), u"3"_s);
    QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
    QTest::keyClick(box.focusWidget(), Qt::Key_Space);
    QTest::keyClick(box.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(readLendingRules(database), (LendingRules{14, 3, false}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The school's name, for printed notices, is saved from the same box
// without blanks at its ends; an unchanged name writes nothing.
TEST_F(RulesBoxTest, TheSchoolsNameIsSavedFromTheBox)
{
    {
        LendingRulesPage box(database, dialogs);
        box.show();
        box.accept();
    }
    EXPECT_FALSE(database.tableExists(u"系统设置"_s));
    LendingRulesPage box(database, dialogs);
    box.show();
    auto *name = test::control<QLineEdit>(&box, u"编辑框_学校名称"_s);
    name->setText(u"  松涛中学 "_s);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(readSchoolName(database), u"松涛中学"_s);
}

} // namespace
