#include "catalogue/bookformpage.h"
#include "catalogue/bookspage.h"
#include "pagefixture.h"
#include "records/lookupservers.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/transferfixture.h"
#include "support/zebraserver.h"
#include "widgets/reporttextdialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class BooksPageTest : public test::PageFixture<BooksPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        page->prepareImportPreview();
    }
    QString previewCell(int row, int column) const
    {
        const auto *preview = test::control<QTableWidget>(page.get(), u"超级列表框_图书文件预览"_s);
        const QTableWidgetItem *item = preview->item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(BooksPageTest, ChoosingPreviewsTwoRowsThenImportAndExport)
{
    const QString sheet = folder.file(u"books.xls"_s);
    test::writeWorkbook(sheet, u"Sheet1"_s, {u"图书编号"_s, u"书名"_s},
                        {{u"A1"_s, u"红楼梦"_s}, {u"A2"_s, u"西游记"_s}, {u"A3"_s, u"水浒传"_s}});
    click(u"按钮_导入图书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"未选择文件"_s});

    dialogs.clear();
    dialogs.answerFileChoices({sheet});
    click(u"按钮_选择图书数据文件"_s);
    EXPECT_EQ(dialogs.lastStart(), folder.path());
    EXPECT_EQ(edit(u"编辑框_图书文件路径"_s)->text(), sheet);
    EXPECT_EQ(previewCell(0, 1), u"书名"_s);
    EXPECT_EQ(previewCell(1, 0), u"A1"_s);
    EXPECT_EQ(test::control<QTableWidget>(page.get(), u"超级列表框_图书文件预览"_s)->rowCount(), 2);

    click(u"按钮_导入图书"_s);
    EXPECT_EQ(label(u"标签_图书导入状态"_s)->text(), u"导入图书数据结束，耗时 0 秒"_s);
    EXPECT_EQ(tableRows(kBookTable).size(), 3);

    dialogs.clear();
    const QString out = folder.file(u"out.xls"_s);
    dialogs.answerFileChoices({out});
    click(u"按钮_导出图书数据"_s);
    EXPECT_EQ(edit(u"编辑框_图书数据文件名"_s)->text(), out);
    EXPECT_EQ(label(u"标签_图书导入状态"_s)->text(), u"3/3"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"导出图书数据成功！"_s});
}

TEST_F(BooksPageTest, AFileThatIsNoWorkbookPreviewsEmpty)
{
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"x.xls"_s), "not a workbook"));
    dialogs.answerFileChoices({folder.file(u"x.xls"_s)});
    click(u"按钮_选择图书数据文件"_s);
    EXPECT_EQ(previewCell(0, 0), u""_s);
    EXPECT_TRUE(dialogs.noticeTexts().isEmpty());
}

// An import ends with its count, and the rows it left out can be kept.
TEST_F(BooksPageTest, AnImportListsTheRowsItLeftOut)
{
    addBook(u"A2"_s, u"西游记"_s);
    const QString sheet = folder.file(u"books.xls"_s);
    test::writeWorkbook(sheet, u"Sheet1"_s, {u"图书编号"_s, u"书名"_s},
                        {{u"A1"_s, u"红楼梦"_s}, {u"A2"_s, u"西游记"_s}, {u"0"_s, u"零"_s}});
    type(u"编辑框_图书文件路径"_s, sheet);
    click(u"按钮_导入图书"_s); // the repeated number: skipped, the default
    EXPECT_EQ(tableRows(kBookTable).size(), 2);
    auto *list = page->findChild<ReportTextDialog *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(),
              u"共导入 1 本图书；以下 2 行未导入：\n"
              u"第 3 行（图书编号 A2）：图书编号已存在\n"
              u"第 4 行（图书编号 0）：图书编号不能为“0”！\n"_s);
    ASSERT_TRUE(list->save());
    EXPECT_EQ(QString::fromUtf8(test::readFileBytes(folder.file(u"books-未导入的行.txt"_s))),
              list->text());
    list->close();
}

// The form stays open on a refused value, so it can be put right there.
TEST_F(BooksPageTest, OneBookByHandAddedChangedAndDeleted)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    const auto fillForm = [this](const QStringList &numbers) {
        QTimer::singleShot(0, page.get(), [numbers] {
            auto *form = qobject_cast<BookFormDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            for (const QString &number : numbers) {
                form->field(fieldIndex(BookField::BookNumber))->setText(number);
                form->field(fieldIndex(BookField::Title))->setText(u"西游记"_s);
                QTest::keyClick(form, Qt::Key_Return);
            }
            if (form->isVisible())
                form->reject();
        });
    };
    // "0" refused, then the number of another book asked about and declined,
    // then a new number.
    dialogs.answerConfirmations({false});
    fillForm({u"0"_s, u"A1"_s, u"A2"_s});
    click(u"按钮_添加图书"_s);
    EXPECT_EQ(dialogs.noticeTexts(),
              (QStringList{u"图书编号不能为“0”！"_s, u"已添加图书：A2 西游记"_s}));
    EXPECT_EQ(tableRows(kBookTable).size(), 2);
    EXPECT_EQ(edit(u"编辑框_维护图书编号"_s)->text(), u"A2"_s);

    // Changing loads the book into the form.
    dialogs.clear();
    QTimer::singleShot(0, page.get(), [] {
        auto *form = qobject_cast<BookFormDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->field(fieldIndex(BookField::Title))->text(), u"西游记"_s);
        form->field(fieldIndex(BookField::Shelf))->setText(u"文学"_s);
        QTest::keyClick(form, Qt::Key_Return);
    });
    click(u"按钮_修改图书"_s);
    EXPECT_EQ(tableRows(kBookTable).at(1).section(u'|', 13, 13), u"文学"_s);

    // Changed by another program while the form is open: the form's values
    // are not written over it.
    dialogs.clear();
    QTimer::singleShot(0, page.get(), [this] {
        auto *form = qobject_cast<BookFormDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(database.execute(u"update 图书数据 set 书名='三国演义' where 图书编号='A2'"_s));
        form->field(fieldIndex(BookField::Shelf))->setText(u"历史"_s);
        QTest::keyClick(form, Qt::Key_Return);
        if (form->isVisible())
            form->reject();
    });
    click(u"按钮_修改图书"_s);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"图书 A2 的信息已在别处改变，未修改。请重新打开后再修改"_s});
    EXPECT_EQ(tableRows(kBookTable).at(1).section(u'|', 5, 5), u"三国演义"_s);
    EXPECT_EQ(tableRows(kBookTable).at(1).section(u'|', 13, 13), u"文学"_s);

    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A2','201401')"_s));
    dialogs.clear();
    dialogs.answerConfirmations({true});
    click(u"按钮_删除图书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"该图书已借出，不能删除！"_s});
    ASSERT_TRUE(database.execute(u"update 借出数据 set 借书证号='0'"_s));
    dialogs.answerConfirmations({true});
    click(u"按钮_删除图书"_s);
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
}

// The export offers a dated name in the data folder; once a file is chosen
// elsewhere, both kinds of book-workbook choice start there, until that
// folder is gone.
// 按ISBN查询: Enter after an ISBN scanned into the empty form asks the
// library's servers and fills the form; the librarian gives the number and
// saves. Without servers it is said, and nothing is saved.
TEST_F(BooksPageTest, AnIsbnScannedIntoTheEmptyFormFillsItFromTheServers)
{
    const QString zebraFolder = folder.file(u"zebra"_s);
    ASSERT_TRUE(QDir().mkpath(zebraFolder));
    test::ZebraServer zebra;
    ASSERT_EQ(zebra.start(zebraFolder), QString());
    QTimer::singleShot(0, page.get(), [this, &zebra] {
        auto *form = qobject_cast<BookFormDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->lookupButton()->isVisibleTo(form));
        QLineEdit *barcode = form->field(fieldIndex(BookField::Barcode));
        QTest::keyClicks(barcode, u"9787532748624"_s);
        QTest::keyClick(barcode, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(dialogs.noticeTexts().size(), 1);
        EXPECT_TRUE(dialogs.noticeTexts().at(0).contains(u"还没有设置编目服务器"_s));

        ASSERT_TRUE(saveLookupServers(database, {zebra.target()}));
        QTest::keyClick(barcode, Qt::Key_Return);
        // Asked on another thread: the form says so until the answer fills it.
        EXPECT_TRUE(QTest::qWaitFor([form] { return !form->isLookingUp(); }, 30000));
        EXPECT_EQ(form->lookupButton()->text(), u"按ISBN查询"_s);
        EXPECT_EQ(form->field(fieldIndex(BookField::Title))->text(), u"挪威的森林"_s);
        EXPECT_EQ(form->field(fieldIndex(BookField::Price))->text(), u"59.70"_s);
        // Once filled, Enter saves as ever.
        form->field(fieldIndex(BookField::BookNumber))->setText(u"B1"_s);
        QTest::keyClick(barcode, Qt::Key_Return);
        if (form->isVisible())
            form->reject();
    });
    click(u"按钮_添加图书"_s);
    const QStringList rows = tableRows(kBookTable);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.at(0).startsWith(u"9787532748624|B1|"_s)) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(0).contains(u"|挪威的森林|村上春树著|"_s)) << rows.at(0).toStdString();

    // The button asks too, and says what is wrong with the barcode.
    dialogs.clear();
    edit(u"编辑框_维护图书编号"_s)->setText(u"B1"_s);
    QTimer::singleShot(0, page.get(), [] {
        auto *form = qobject_cast<BookFormDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->field(fieldIndex(BookField::Barcode))->setText(u"0012345"_s);
        QTest::mouseClick(form->lookupButton(), Qt::LeftButton);
        form->reject();
    });
    click(u"按钮_修改图书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请先在条形码中输入或扫描 ISBN"_s});
}

// A catalogue server that takes the connection and never answers: the
// form waits for it without freezing, and the librarian can stop waiting.
TEST_F(BooksPageTest, ALookUpLeavesTheFormUsableAndCanBeCancelled)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    const auto closeListening = qScopeGuard([listening] { ::close(listening); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const QString silent = u"tcp:127.0.0.1:%1/Default"_s.arg(ntohs(address.sin_port));
    ASSERT_TRUE(saveLookupServers(database, {LookupServer{silent}}));

    QTimer::singleShot(0, page.get(), [] {
        auto *form = qobject_cast<BookFormDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QLineEdit *barcode = form->field(fieldIndex(BookField::Barcode));
        QLineEdit *title = form->field(fieldIndex(BookField::Title));
        QTest::keyClicks(barcode, u"9787532748624"_s);
        QTest::keyClick(barcode, Qt::Key_Return);
        EXPECT_TRUE(form->isLookingUp());
        EXPECT_EQ(form->lookupButton()->text(), u"取消查询"_s);
        EXPECT_TRUE(barcode->isReadOnly());
        // The window goes on while the server is silent: typing, timers.
        QTest::keyClicks(title, u"Hong Lou Meng"_s);
        bool ticked = false;
        QTimer::singleShot(20, form, [&ticked] { ticked = true; });
        EXPECT_TRUE(QTest::qWaitFor([&ticked] { return ticked; }, 5000));
        EXPECT_TRUE(form->isLookingUp());
        // Enter again does not ask twice, nor cancel.
        QTest::keyClick(barcode, Qt::Key_Return);
        EXPECT_TRUE(form->isLookingUp());

        QTest::mouseClick(form->lookupButton(), Qt::LeftButton);
        EXPECT_FALSE(form->isLookingUp());
        EXPECT_EQ(form->lookupButton()->text(), u"按ISBN查询"_s);
        EXPECT_FALSE(barcode->isReadOnly());
        EXPECT_EQ(title->text(), u"Hong Lou Meng"_s);
        EXPECT_EQ(barcode->text(), u"9787532748624"_s);
        form->reject();
    });
    click(u"按钮_添加图书"_s);
    // Cancelled: nothing said, nothing stored.
    EXPECT_TRUE(dialogs.noticeTexts().isEmpty());
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());
}

TEST_F(BooksPageTest, FileChoicesStartInTheFolderLastUsedWithADatedName)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    click(u"按钮_导出图书数据"_s);
    EXPECT_EQ(dialogs.lastStart(), folder.file(u"图书数据2016-03-21.xls"_s));

    const QString elsewhere = folder.file(u"exports"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    dialogs.answerFileChoices({elsewhere + u"/books.xls"_s});
    click(u"按钮_导出图书数据"_s);
    ASSERT_TRUE(QFileInfo::exists(elsewhere + u"/books.xls"_s));

    clock.set(QDateTime(QDate(2016, 12, 1), QTime(8, 0)));
    click(u"按钮_导出图书数据"_s);
    EXPECT_EQ(dialogs.lastStart(), elsewhere + u"/图书数据2016-12-01.xls"_s);
    click(u"按钮_选择图书数据文件"_s); // cancelled: nothing remembered
    EXPECT_EQ(dialogs.lastStart(), elsewhere);

    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    click(u"按钮_选择图书数据文件"_s);
    EXPECT_EQ(dialogs.lastStart(), folder.path());
}

} // namespace
