/*
 * Checks the login and password-change rules directly on a password file in a temporary folder,
 * with no window. checkLogin takes the expected code, the typed password and the typed code.
 * changePassword takes the old, new and confirmation texts. Both read, and may update, a failure
 * count passed by reference, which the fixture keeps in failures. Each test writes the stored form
 * of a password first, or leaves the file absent for first use. It then checks the outcome, the
 * message, the count and the file contents.
 */
#include "app/passwordfile.h"
#include "app/passwordrules.h"
#include "app/passwordtransform.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::TempFolder;

namespace {

class PasswordRules : public testing::Test
{
protected:
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed write does not by
    // itself stop the calling test.
    void store(const QString &password) { ASSERT_TRUE(file.write(storedPasswordText(password))); }

    TempFolder folder;
    // Declaration order matters here: folder must exist before file is built from a path inside
    // it.
    PasswordFile file{folder.file(u"stzy.ini"_s)};
    int failures = 0;
};

TEST_F(PasswordRules, EmptyPasswordIsRefusedWhateverTheFileHolds)
{
    // The empty-password check comes before the file is read. The outcome is the same with and
    // without a stored password, and the count stays at 2.
    for (bool withFile : {false, true}) {
        if (withFile)
            store(u"quill"_s);
        failures = 2;
        const LoginResult result = checkLogin(file, failures, u"1A2b"_s, {}, u"1A2b"_s);
        EXPECT_EQ(result.outcome, LoginOutcome::PasswordMissing);
        EXPECT_EQ(result.message, u"请输入密码"_s);
        EXPECT_EQ(failures, 2);
    }
}

TEST_F(PasswordRules, FirstUseStoresTheDefaultPasswordAndLooksAtNothingElse)
{
    failures = 3;
    // With no file yet, both the typed password and the code are ignored. The default is stored
    // and the count stays at 3. The following login with that default succeeds.
    const LoginResult result = checkLogin(file, failures, u"1A2b"_s, u"anything"_s, u"wrong"_s);
    EXPECT_EQ(result.outcome, LoginOutcome::FirstUseReset);
    EXPECT_EQ(result.message, u"第一次使用本程序，密码已重置为：quill，建议修改登录密码。"_s);
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(file.read(), storedPasswordText(u"quill"));

    EXPECT_EQ(checkLogin(file, failures, u"1A2b"_s, u"quill"_s, u"1A2b"_s).outcome,
              LoginOutcome::Accepted);
}

TEST_F(PasswordRules, WrongPasswordsCountAndTheFifthEndsTheProgram)
{
    store(u"quill"_s);
    // Each wrong password raises the count by one and the message carries the new count. At count
    // 5 the outcome becomes WrongPasswordLimit instead of WrongPassword.
    for (int count = 1; count <= 5; ++count) {
        // A right code does not help a wrong password.
        const LoginResult result = checkLogin(file, failures, u"1A2b"_s, u"Quill"_s, u"1A2b"_s);
        EXPECT_EQ(result.outcome,
                  count < 5 ? LoginOutcome::WrongPassword : LoginOutcome::WrongPasswordLimit);
        EXPECT_EQ(result.message,
                  u"密码错误，请重试，密码错误次数： "_s + QString::number(count)
                      + u" ，失败 5 次程序将结束！"_s);
        EXPECT_EQ(failures, count);
    }
}

TEST_F(PasswordRules, CodeIsComparedExactlyAfterTheRightPassword)
{
    store(u"quill"_s);
    failures = 4;
    // A case change, a leading or trailing blank and an empty code are all refused as WrongCode
    // after the right password. None of them moves the count from 4.
    for (const QString &typed : {u"1a2b"_s, u"1A2B"_s, u" 1A2b"_s, u"1A2b "_s, QString()}) {
        const LoginResult result = checkLogin(file, failures, u"1A2b"_s, u"quill"_s, typed);
        EXPECT_EQ(result.outcome, LoginOutcome::WrongCode) << typed.toStdString();
        EXPECT_EQ(result.message, u"验证码不正确，注意区分大小写。"_s);
    }
    EXPECT_EQ(failures, 4);
    EXPECT_EQ(checkLogin(file, failures, u"1A2b"_s, u"quill"_s, u"1A2b"_s).outcome,
              LoginOutcome::Accepted);
}

TEST_F(PasswordRules, ChangeChecksItsBoxesInOrder)
{
    const QString kMismatch = u"两次输入的新密码不一致，请重新输入确认密码。"_s;
    store(u"quill"_s);
    const struct
    {
        QString oldPassword;
        QString newPassword;
        QString confirmation;
        PasswordChangeOutcome outcome;
        QString message;
    } cases[] = {
        {{}, {}, {}, PasswordChangeOutcome::OldPasswordMissing, u"请输入旧密码"_s},
        {{}, u"new"_s, u"other"_s, PasswordChangeOutcome::OldPasswordMissing, u"请输入旧密码"_s},
        {u"quill"_s, {}, {}, PasswordChangeOutcome::NewPasswordMissing, u"新密码不能为空"_s},
        {u"wrong"_s, {}, u"new"_s, PasswordChangeOutcome::NewPasswordMissing, u"新密码不能为空"_s},
        // A mismatch is refused before the old password is looked at, so a
        // slip of the finger never counts as a wrong password.
        {u"quill"_s, u"new"_s, {}, PasswordChangeOutcome::ConfirmationDiffers, kMismatch},
        {u"quill"_s, u"new"_s, u"New"_s, PasswordChangeOutcome::ConfirmationDiffers, kMismatch},
        {u"wrong"_s, u"new"_s, u"new "_s, PasswordChangeOutcome::ConfirmationDiffers, kMismatch},
    };
    for (const auto &c : cases) {
        const PasswordChangeResult result =
            changePassword(file, failures, c.oldPassword, c.newPassword, c.confirmation);
        EXPECT_EQ(result.outcome, c.outcome) << c.confirmation.toStdString();
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(file.read(), storedPasswordText(u"quill"));
}

TEST_F(PasswordRules, FiveWrongOldPasswordsThenTheNextChangeEndsTheProgram)
{
    store(u"quill"_s);
    // Each wrong old password counts, and the message is the same wrongPasswordMessage that login
    // uses for that count.
    for (int count = 1; count <= 5; ++count) {
        const PasswordChangeResult result = changePassword(file, failures, u"x"_s, u"y"_s, u"y"_s);
        EXPECT_EQ(result.outcome, PasswordChangeOutcome::WrongOldPassword);
        EXPECT_EQ(result.message, wrongPasswordMessage(count));
    }
    // Even right passwords no longer help.
    const PasswordChangeResult result = changePassword(file, failures, u"quill"_s, u"y"_s, u"y"_s);
    // From the sixth attempt the result is EndProgram with an empty message, and nothing is
    // written.
    EXPECT_EQ(result.outcome, PasswordChangeOutcome::EndProgram);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(file.read(), storedPasswordText(u"quill"));
}

TEST_F(PasswordRules, ChangeTakesEffectAndResetsTheCount)
{
    store(u"quill"_s);
    failures = 4;
    // A successful change resets the count from 4 to 0 and writes the new stored form, which later
    // logins read.
    PasswordChangeResult result =
        changePassword(file, failures, u"quill"_s, u"图书馆2016"_s, u"图书馆2016"_s);
    EXPECT_EQ(result.outcome, PasswordChangeOutcome::Changed);
    EXPECT_EQ(result.message, u"修改密码成功！"_s);
    EXPECT_EQ(failures, 0);

    // The next start: the old password is wrong, the new one opens.
    int loginFailures = 0;
    EXPECT_EQ(checkLogin(file, loginFailures, u"1A2b"_s, u"quill"_s, u"1A2b"_s).outcome,
              LoginOutcome::WrongPassword);
    EXPECT_EQ(checkLogin(file, loginFailures, u"1A2b"_s, u"图书馆2016"_s, u"1A2b"_s).outcome,
              LoginOutcome::Accepted);

    // A second change in the same run needs the password of the first.
    EXPECT_EQ(changePassword(file, failures, u"quill"_s, u"z"_s, u"z"_s).outcome,
              PasswordChangeOutcome::WrongOldPassword);
    // Changing to the password that is already current is accepted.
    EXPECT_EQ(
        changePassword(file, failures, u"图书馆2016"_s, u"图书馆2016"_s, u"图书馆2016"_s).outcome,
        PasswordChangeOutcome::Changed);
    EXPECT_EQ(file.read(), storedPasswordText(u"图书馆2016"));
}

TEST_F(PasswordRules, NewPasswordWithEmptyStoredTextIsRefused)
{
    store(u"quill"_s);
    // Guards the premise: the stored text of this password must be empty, or the test proves
    // nothing.
    ASSERT_TRUE(storedPasswordText(u"pw2800").isEmpty());
    failures = 2;
    const PasswordChangeResult result =
        changePassword(file, failures, u"quill"_s, u"pw2800"_s, u"pw2800"_s);
    EXPECT_EQ(result.outcome, PasswordChangeOutcome::Unstorable);
    EXPECT_EQ(result.message, u"写入新密码失败！\n请换一个新密码。"_s);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(file.read(), storedPasswordText(u"quill"));
}

TEST_F(PasswordRules, StoredTextTheFileCannotCarryAsksForAnotherPassword)
{
    // Stored texts the INI form cannot carry: a leading blank is trimmed, a
    // line feed splits the line, enclosing quotes are dropped.
    for (const QString &unreadable : {u"pw100"_s, u"pw23"_s, u"pw5632"_s}) {
        store(u"quill"_s);
        const QByteArray stored = storedPasswordText(unreadable);
        ASSERT_FALSE(stored.isEmpty());
        // Each refusal must leave the count at 1 and keep the old stored text. The old password
        // must still log in, so a failed write never locks the desk out.
        failures = 1;
        const PasswordChangeResult result =
            changePassword(file, failures, u"quill"_s, unreadable, unreadable);
        EXPECT_EQ(result.outcome, PasswordChangeOutcome::Unstorable) << unreadable.toStdString();
        EXPECT_EQ(result.message, u"写入新密码失败！\n请换一个新密码。"_s);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(file.read(), storedPasswordText(u"quill"));
        int loginFailures = 0;
        EXPECT_EQ(checkLogin(file, loginFailures, u"c"_s, u"quill"_s, u"c"_s).outcome,
                  LoginOutcome::Accepted);
    }
}

} // namespace
