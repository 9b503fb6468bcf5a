#include "app/passwordrules.h"

#include "app/passwordfile.h"
#include "app/passwordtransform.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QString wrongPasswordMessage(int failureCount)
{
    return u"密码错误，请重试，密码错误次数： "_s + QString::number(failureCount)
        + u" ，失败 5 次程序将结束！"_s;
}

LoginResult checkLogin(const PasswordFile &file, int &failureCount, const QString &verificationCode,
                       const QString &password, const QString &typedCode)
{
    if (password.isEmpty())
        return {LoginOutcome::PasswordMissing, u"请输入密码"_s};

    const QByteArray stored = file.read();
    if (stored.isEmpty()) {
        // First use, or the file was lost: the default password opens the
        // door. Whether the write took is seen at the next click.
        file.write(storedPasswordText(kDefaultPassword));
        return {LoginOutcome::FirstUseReset,
                u"第一次使用本程序，密码已重置为：quill，建议修改登录密码。"_s};
    }

    if (storedPasswordText(password) != stored) {
        ++failureCount;
        return {failureCount >= kPasswordFailureLimit ? LoginOutcome::WrongPasswordLimit
                                                      : LoginOutcome::WrongPassword,
                wrongPasswordMessage(failureCount)};
    }

    if (typedCode != verificationCode)
        return {LoginOutcome::WrongCode, u"验证码不正确，注意区分大小写。"_s};

    return {LoginOutcome::Accepted, {}};
}

namespace {

// Stored forms the password file cannot give back as written: a line break
// splits the line, blanks at the ends and enclosing quotes are taken off,
// and an empty one reads as "no password yet", which would quietly turn the
// login back to the default password at the next start.
bool fileCannotCarry(const QByteArray &stored)
{
    if (stored.isEmpty() || stored.contains('\n') || stored.contains('\r'))
        return true;
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    if (blank(stored.front()) || blank(stored.back()))
        return true;
    return stored.size() >= 2 && stored.front() == '"' && stored.back() == '"';
}

} // namespace

PasswordChangeResult changePassword(const PasswordFile &file, int &failureCount,
                                    const QString &oldPassword, const QString &newPassword,
                                    const QString &confirmation)
{
    if (failureCount >= kPasswordFailureLimit)
        return {PasswordChangeOutcome::EndProgram, {}};
    if (oldPassword.isEmpty())
        return {PasswordChangeOutcome::OldPasswordMissing, u"请输入旧密码"_s};
    if (newPassword.isEmpty())
        return {PasswordChangeOutcome::NewPasswordMissing, u"新密码不能为空"_s};
    if (confirmation != newPassword)
        return {PasswordChangeOutcome::ConfirmationDiffers,
                u"两次输入的新密码不一致，请重新输入确认密码。"_s};

    const QByteArray previous = file.read();
    if (storedPasswordText(oldPassword) != previous) {
        ++failureCount;
        return {PasswordChangeOutcome::WrongOldPassword, wrongPasswordMessage(failureCount)};
    }

    static const QString writeFailed = u"写入新密码失败！"_s;
    const QByteArray next = storedPasswordText(newPassword);
    // Which passwords these are cannot be seen from the password itself (its
    // encrypted form decides), so the librarian is asked for another one.
    if (fileCannotCarry(next))
        return {PasswordChangeOutcome::Unstorable, writeFailed + u"\n请换一个新密码。"_s};

    file.write(next);
    if (file.read() != next) {
        // What is in the file now matches no password: put the old one back
        // so that the librarian is not locked out.
        file.write(previous);
        return {PasswordChangeOutcome::WriteFailed, writeFailed};
    }

    failureCount = 0;
    return {PasswordChangeOutcome::Changed, u"修改密码成功！"_s};
}

} // namespace songtao
