/*
 * A form page that hands the three typed passwords and its failure counter to
 * songtao::changePassword, which checks and stores. It then puts the focus on the box to correct
 * and shows the returned message. The counter lives in the page, so wrong old passwords add up
 * across clicks until the limit ends the program on a later click.
 */
#include "app/passwordpage.h"

#include "app/passwordrules.h"
#include "common/dialogs.h"
#include "common/programend.h"
#include "ui_passwordpage.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"

namespace songtao {

PasswordPage::PasswordPage(Dialogs &dialogs, const PasswordFile &passwordFile, QWidget *parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::PasswordPage>()),
      m_dialogs(dialogs),
      m_passwordFile(passwordFile)
{
    m_ui->setupUi(this);
    applyFormSettings(this);
    connect(m_ui->按钮_修改登录信息, &QPushButton::clicked, this, &PasswordPage::changePassword);
    // A few boxes with nothing to stretch: they stay together in the middle.
    QList<GrowthRule> rules;
    // Every direct child, named by its object name, is centred and keeps its size.
    for (const QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        rules.append({control->objectName(), Growth::Centre, Growth::Stay});
    growWithForm(this, rules);
}

PasswordPage::~PasswordPage() = default;

void PasswordPage::changePassword()
{
    // m_failureCount is passed by reference: a wrong old password raises it there, a change resets
    // it to 0.
    const PasswordChangeResult result =
        songtao::changePassword(m_passwordFile, m_failureCount, m_ui->编辑框_旧密码->text(),
                                m_ui->编辑框_新密码->text(), m_ui->编辑框_确认新密码->text());
    switch (result.outcome) {
    // This outcome carries no message, so returning here skips the notice.
    case PasswordChangeOutcome::EndProgram:
        endProgram();
        return;
    case PasswordChangeOutcome::OldPasswordMissing:
        m_ui->编辑框_旧密码->setFocus();
        break;
    case PasswordChangeOutcome::NewPasswordMissing:
    case PasswordChangeOutcome::Unstorable:
        m_ui->编辑框_新密码->setFocus();
        break;
    case PasswordChangeOutcome::ConfirmationDiffers:
        m_ui->编辑框_确认新密码->setFocus();
        break;
    // These keep the focus where it is but still show their message.
    case PasswordChangeOutcome::WrongOldPassword:
    case PasswordChangeOutcome::WriteFailed:
    case PasswordChangeOutcome::Changed:
        break;
    }
    m_dialogs.notify(result.message, kNoticeTitle);
}

} // namespace songtao
