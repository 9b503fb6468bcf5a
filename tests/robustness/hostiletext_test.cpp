// Every box that takes typed text, given quotes, wildcards, the separators
// of the loan strings and the reader record, full-width digits, 1,000
// characters and characters outside GBK: each is stored and found exactly,
// refused with its message, or read as the number it starts with.
#include "app/loginwindow.h"
#include "app/passwordpage.h"
#include "app/passwordtransform.h"
#include "app/uifixture.h"
#include "catalogue/searchpage.h"
#include "circulation/lendingpage.h"
#include "circulation/loanstrings.h"
#include "pages/pagefixture.h"
#include "readers/readerspage.h"
#include "store/schema.h"
#include "support/transferfixture.h"

#include <QComboBox>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

// googletest finds this overload by argument-dependent lookup and uses it to print QString values
// in failure messages; it cuts them at 60 characters, so the 1,000-character entry does not flood
// the output.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.left(60).toStdString() << (text.size() > 60 ? "…" : "") << '"';
}

namespace {

// Each entry is tried in every box below; "|" and "," are the separators of the loan strings and
// the reader record, and % and _ are the title search's wildcards.
const QStringList kHostile = {
    u"O'Brien \"双引号\" ''"_s,
    u"100%"_s,
    u"a_b"_s,
    u"甲|乙"_s,
    u"甲,乙"_s,
    u"１２３４５"_s,
    QString(1000, QChar(u'书')),
    u"𠀀😀"_s, // outside GBK: stored as GB18030, never as "?"
};

class HostileReaders : public test::PageFixture<ReadersPage>
{ };

TEST_F(HostileReaders, AddedViewedAndDeletedExactly)
{
    addReader(u"一班"_s, u"甲"_s, u"201409001"_s);
    // This reader must come through every add and delete unchanged, so neither a wildcard nor a
    // separator in another reader's card number can reach it.
    const QString bystander = u"一班|甲|201409001|0|0|0"_s;
    for (const QString &text : kHostile) {
        type(u"编辑框_班别"_s, text);
        type(u"编辑框_姓名"_s, text);
        type(u"编辑框_借书证号_添加"_s, text);
        click(u"按钮_添加读者"_s);
        // The text fills class, name and card number at once; a reader with no loans holds "0" in
        // each of the last three columns.
        const QString added = QStringList{text, text, text, u"0"_s, u"0"_s, u"0"_s}.join(u'|');
        EXPECT_EQ(tableRows(kReaderTable), (QStringList{bystander, added}));
        EXPECT_TRUE(rowTexts(u"超级列表框_显示读者信息"_s, 3).contains(text));

        // Class and name are emptied first, so the two checks below prove that viewing filled them
        // from the record and did not keep the typed text.
        type(u"编辑框_班别"_s, {});
        type(u"编辑框_姓名"_s, {});
        type(u"编辑框_转到借书证号"_s, text);
        click(u"按钮_查看读者信息"_s);
        EXPECT_EQ(edit(u"编辑框_姓名"_s)->text(), text);
        EXPECT_EQ(edit(u"编辑框_班别"_s)->text(), text);

        // One confirmation answered yes lets the delete go ahead and puts the table back to the
        // bystander alone.
        dialogs.answerConfirmations({true});
        click(u"按钮_删除选中的读者"_s);
        EXPECT_EQ(tableRows(kReaderTable), QStringList{bystander});
    }
    // No notice may appear for any entry, whether adding, viewing or deleting.
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{});
}

TEST_F(HostileReaders, WorkbooksWithSuchNamesAreImportedAndExported)
{
    for (const QString &text : kHostile) {
        // A file name holds at most 255 bytes.
        const QString name = text.left(60);
        // 60 '书' take 180 bytes in UTF-8; with "导出.xls" (10 bytes) the longest name is 190 bytes.
        const QString from = folder.file(name + u".xls"_s);
        const QString to = folder.file(name + u"导出.xls"_s);
        test::writeWorkbook(from, u"Sheet1"_s, {u"班别"_s, u"姓名"_s, u"借书证号"_s},
                            {{text, text, text}});
        // Cleared each round so the expected notices come from this import and export only.
        dialogs.clear();
        dialogs.answerFileChoices({from});
        click(u"按钮选择读者信息文件"_s);
        EXPECT_EQ(edit(u"编辑框读者信息文件路径"_s)->text(), from);
        click(u"按钮导入读者"_s);
        dialogs.answerFileChoices({to});
        click(u"按钮_导出读者数据"_s);
        EXPECT_EQ(dialogs.noticeTexts(),
                  (QStringList{u"共导入 1 个读者信息"_s, u"导出读者数据成功！"_s}));
        // The exported sheet is read keyed by card number; the name column must hold the text
        // exactly.
        EXPECT_TRUE(test::readWorkbook(to, u"Sheet1"_s, u"借书证号"_s, {u"姓名"_s})
                        .contains(QStringList{text}));
    }
}

class HostileLending : public test::PageFixture<LendingPage>
{ };

TEST_F(HostileLending, LentAndReturnedExactlyOrRefusedForSeparators)
{
    for (const QString &text : kHostile) {
        addReader(u"一班"_s, text, text);
        addBook(text, text);
        dialogs.clear();
        type(u"编辑框_借书证号_借书还书"_s, text);
        type(u"编辑框_借书编号"_s, text);
        click(u"按钮_借书"_s);
        const QString reader = u"一班|"_s + text + u'|' + text;
        // A refused loan writes nothing: the reader row keeps its three "0" columns.
        if (text.contains(u'|') || text.contains(u',')) {
            // A separator inside a book number would split the loan strings.
            EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"图书编号中含有“|”或“,”，不能借出！"_s});
            EXPECT_TRUE(tableRows(kReaderTable).contains(reader + u"|0|0|0"_s));
            continue;
        }
        EXPECT_EQ(dialogs.noticeTexts(), QStringList{});
        EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"成功记录所借图书！"_s);
        // For text "a_b" the row is "一班|a_b|a_b|a_b||2016年3月21日||a_b|": the loan strings "a_b|",
        // "2016年3月21日|" and "a_b|" each end with their own "|", inside the "|" between columns.
        EXPECT_TRUE(tableRows(kReaderTable)
                        .contains(reader + u'|' + text + u"||2016年3月21日||"_s + text + u'|'));
        // While lent, the row pairs book number and card number; after the return the card number
        // becomes "0".
        EXPECT_TRUE(tableRows(kLentTable).contains(text + u'|' + text));
        EXPECT_TRUE(tableRows(kReportTable)
                        .contains(u"2016|"_s + text + u'|' + text + u"|一班 "_s + text
                                  + u"|2016年3月21日|"_s));
        EXPECT_EQ(rowTexts(u"超级列表框_显示借书情况"_s, 0), QStringList{text});

        // The return works on the loan selected in the list, so its only row is selected first.
        selectRow(u"超级列表框_显示借书情况"_s, 0);
        click(u"按钮_还书"_s);
        EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"还书成功！"_s);
        EXPECT_TRUE(tableRows(kReaderTable).contains(reader + u"|0|0|0"_s));
        EXPECT_TRUE(tableRows(kLentTable).contains(text + u"|0"_s));
    }
}

class HostileSearch : public test::PageFixture<SearchPage>
{
protected:
    void search(SearchKind kind, const QString &text)
    {
        // The SearchKind value is used directly as the combo index, so the enum and the combo's
        // items must stay in the same order.
        test::control<QComboBox>(page.get(), u"组合框1"_s)->setCurrentIndex(int(kind));
        type(u"编辑框_要搜索的书名"_s, text);
        click(u"按钮_搜索图书"_s);
    }
    const QString results = u"超级列表框_显示图书搜索结果"_s;
};

TEST_F(HostileSearch, EveryKindFindsExactlyTheBookItNames)
{
    // A plain book that no hostile search may return; the titles wrap the text in 《》 so a title
    // search must match inside the title, not the whole of it.
    addBook(u"A00001"_s, u"红楼梦"_s, u"9787020002207"_s);
    for (const QString &text : kHostile)
        addBook(text, u"《"_s + text + u"》"_s, text);
    for (const QString &text : kHostile) {
        // % and _ are the title search's wildcards, yet no other title fits.
        search(SearchKind::Title, text);
        EXPECT_EQ(rowTexts(results, 1), QStringList{u"《"_s + text + u"》"_s});
        search(SearchKind::BookNumber, text);
        EXPECT_EQ(rowTexts(results, 3), QStringList{text});
        search(SearchKind::Barcode, text);
        EXPECT_EQ(rowTexts(results, 3), QStringList{text});
    }
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{});
}

TEST_F(HostileSearch, ThePageSizeBoxReadsTheNumberItStartsWith)
{
    // 120 books, more than the 100 rows of the first case, so a size read as 100 and one read as
    // 12345 give different row counts.
    for (int i = 1; i <= 120; ++i)
        addBook(u"A%1"_s.arg(i), u"书"_s);
    // Worked cases: "100%" reads as 100; full-width "１２３４５" as 12345, so all 120 show; "1,000"
    // stops at the comma and reads as 1; 1,000 nines still show all 120; "-5" and text with no
    // leading digit are refused.
    const struct
    {
        QString text;
        int rows; // 0: refused
    } cases[] = {
        {u"100%"_s, 100}, {u"１２３４５"_s, 120}, {u"1,000"_s, 1}, {u"O'Brien"_s, 0},
        {u"a_b"_s, 0},    {u"甲|乙"_s, 0},        {u"𠀀😀"_s, 0},   {QString(1000, u'9'), 120},
        {u"-5"_s, 0}};
    for (const auto &[text, rows] : cases) {
        dialogs.clear();
        type(u"编辑框_每页行数"_s, text);
        // The page size is read when a search runs, here one for all books with no text.
        search(SearchKind::AllBooks, {});
        if (rows == 0) {
            EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请输入大于0的数"_s})
                << text.toStdString();
        } else {
            EXPECT_EQ(dialogs.noticeTexts(), QStringList{}) << text.toStdString();
            EXPECT_EQ(list(results)->model()->rowCount(), rows) << text.toStdString();
        }
    }
}

class HostilePasswords : public test::UiFixture
{ };

TEST_F(HostilePasswords, ChangedToAndThenAcceptedAtLogin)
{
    // The password file starts with the stored form of "quill", the first old password.
    ASSERT_TRUE(passwordFile.write(storedPasswordText(u"quill"_s)));
    PasswordPage page(dialogs, passwordFile);
    LoginWindow login(dialogs, passwordFile, random);
    QSignalSpy accepted(&login, &LoginWindow::loginAccepted);
    login.show();
    // Each round changes from the password the previous round set, so every entry is once old and
    // once new.
    QString current = u"quill"_s;
    for (const QString &text : kHostile) {
        dialogs.clear();
        test::control<QLineEdit>(&page, u"编辑框_旧密码"_s)->setText(current);
        test::control<QLineEdit>(&page, u"编辑框_新密码"_s)->setText(text);
        test::control<QLineEdit>(&page, u"编辑框_确认新密码"_s)->setText(text);
        QTest::mouseClick(test::control<QPushButton>(&page, u"按钮_修改登录信息"_s),
                          Qt::LeftButton);
        EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"修改密码成功！"_s});
        current = text;
        // The file must hold exactly the stored form of the new text, not a lossy conversion of
        // it.
        EXPECT_EQ(passwordFile.read(), storedPasswordText(current));

        // The login window takes what is stored now, and the code as drawn.
        test::control<QLineEdit>(&login, u"编辑框pass"_s)->setText(current);
        // The hostile text as verification code must be refused: the accepted count stays at what
        // it was before.
        test::control<QLineEdit>(&login, u"编辑框_验证码"_s)->setText(text);
        const int before = int(accepted.count());
        QTest::mouseClick(test::control<QPushButton>(&login, u"按钮登录系统"_s), Qt::LeftButton);
        EXPECT_EQ(accepted.count(), before);
        test::control<QLineEdit>(&login, u"编辑框pass"_s)->setText(current);
        // With the code the window drew, the same password must be accepted once.
        test::control<QLineEdit>(&login, u"编辑框_验证码"_s)->setText(login.verificationCode());
        QTest::mouseClick(test::control<QPushButton>(&login, u"按钮登录系统"_s), Qt::LeftButton);
        EXPECT_EQ(accepted.count(), before + 1) << text.toStdString();
    }
    // Each round had one refused attempt, yet the failure count ends at 0.
    EXPECT_EQ(login.failureCount(), 0);
}

} // namespace
