/*
 * Drives the password-change page through its real widgets. Each test stores a password through
 * the fixture, fills the three line edits found by object name and clicks the change button. It
 * then checks the scripted notices, where the focus went, what the password file holds and the
 * page's failure count. The fixture builds the page on the fixture's scripted dialogs and password
 * file, and shows it before any test runs.
 */
#include "app/passwordpage.h"
#include "support/uitesting.h"
#include "uifixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::control;

namespace {

class PasswordPageTest : public test::UiFixture
{
protected:
    // The control lookups run after the page is built, because members initialise in declaration
    // order and page is declared before the three box pointers.
    PasswordPageTest()
        : page(dialogs, passwordFile),
          oldBox(control<QLineEdit>(&page, u"编辑框_旧密码"_s)),
          newBox(control<QLineEdit>(&page, u"编辑框_新密码"_s)),
          confirmBox(control<QLineEdit>(&page, u"编辑框_确认新密码"_s))
    {
        page.show();
    }

    void change(const QString &oldPassword, const QString &newPassword,
                std::optional<QString> confirmation = std::nullopt)
    {
        oldBox->setText(oldPassword);
        newBox->setText(newPassword);
        // Without a third argument the confirmation repeats the new password, so only the mismatch
        // test passes one.
        confirmBox->setText(confirmation.value_or(newPassword));
        QTest::mouseClick(control<QPushButton>(&page, u"按钮_修改登录信息"_s), Qt::LeftButton);
    }

    PasswordPage page;
    QLineEdit *oldBox;
    QLineEdit *newBox;
    QLineEdit *confirmBox;
};

TEST_F(PasswordPageTest, EmptyBoxesAreNamedAndTakeTheFocus)
{
    storePassword(u"quill"_s);
    // With both boxes empty, the old box is named and focused, so the old box is checked before
    // the new one.
    change({}, {});
    EXPECT_EQ(dialogs.noticeTexts(), QStringList({u"请输入旧密码"_s}));
    EXPECT_EQ(page.focusWidget(), oldBox);

    dialogs.clear();
    change(u"quill"_s, {});
    EXPECT_EQ(dialogs.noticeTexts(), QStringList({u"新密码不能为空"_s}));
    EXPECT_EQ(dialogs.shown()[0].title, u"提示"_s);
    EXPECT_EQ(page.focusWidget(), newBox);
}

TEST_F(PasswordPageTest, TypedPasswordsAreChangedAndTheBoxesKeepThem)
{
    storePassword(u"quill"_s);
    QTest::keyClicks(oldBox, u"quill"_s);
    QTest::keyClicks(newBox, u"bamboo-7"_s);
    QTest::keyClicks(confirmBox, u"bamboo-7"_s);
    EXPECT_EQ(oldBox->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmBox->echoMode(), QLineEdit::Password);
    QTest::mouseClick(control<QPushButton>(&page, u"按钮_修改登录信息"_s), Qt::LeftButton);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList({u"修改密码成功！"_s}));
    EXPECT_EQ(passwordFile.read(), storedPasswordText(u"bamboo-7"));
    EXPECT_EQ(page.failureCount(), 0);
    EXPECT_EQ(oldBox->text(), u"quill"_s);
    EXPECT_EQ(newBox->text(), u"bamboo-7"_s);
}

// Five wrong old passwords each give a counted notice. The sixth click, even with empty boxes,
// ends the program once and adds no notice.
TEST_F(PasswordPageTest, SixthClickAfterFiveWrongOldPasswordsEndsSilently)
{
    storePassword(u"quill"_s);
    for (int count = 1; count <= 5; ++count)
        change(u"wrong"_s, u"new"_s);
    QStringList expected;
    for (int count = 1; count <= 5; ++count)
        expected << u"密码错误，请重试，密码错误次数： "_s + QString::number(count)
                + u" ，失败 5 次程序将结束！"_s;
    EXPECT_EQ(dialogs.noticeTexts(), expected);
    EXPECT_EQ(programEnds, 0);
    // A refusal leaves the wrong text in the old box rather than clearing it.
    EXPECT_EQ(oldBox->text(), u"wrong"_s);

    change({}, {});
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(dialogs.noticeTexts().size(), 5);
}

TEST_F(PasswordPageTest, UnstorablePasswordsAreRefusedAndTheOldOneStays)
{
    storePassword(u"quill"_s);
    // An empty stored text, and one the file gives back trimmed.
    for (const QString &unstorable : {u"pw2800"_s, u"pw100"_s}) {
        dialogs.clear();
        // The old password matches, yet the new one is refused. The file keeps the old stored text
        // and focus returns to the new-password box, on each pass of the loop.
        change(u"quill"_s, unstorable);
        EXPECT_EQ(dialogs.noticeTexts(), QStringList({u"写入新密码失败！\n请换一个新密码。"_s}));
        EXPECT_EQ(passwordFile.read(), storedPasswordText(u"quill"));
        EXPECT_EQ(page.focusWidget(), newBox);
    }
}

TEST_F(PasswordPageTest, ADifferingConfirmationIsRefusedAndTakesTheFocus)
{
    storePassword(u"quill"_s);
    // The confirmation differs by one character. The refusal counts no failure and leaves the file
    // untouched.
    change(u"quill"_s, u"bamboo-7"_s, u"bamboo-8"_s);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList({u"两次输入的新密码不一致，请重新输入确认密码。"_s}));
    EXPECT_EQ(page.focusWidget(), confirmBox);
    EXPECT_EQ(passwordFile.read(), storedPasswordText(u"quill"));
    EXPECT_EQ(page.failureCount(), 0);
}

} // namespace
