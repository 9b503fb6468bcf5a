#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PasswordPage;
}

namespace songtao {

class Dialogs;
class PasswordFile;

// "修改密码": the logged-in librarian replaces the login password.
class PasswordPage final : public QWidget
{
    Q_OBJECT
public:
    PasswordPage(Dialogs &dialogs, const PasswordFile &passwordFile, QWidget *parent = nullptr);
    ~PasswordPage() override;

    // Wrong old passwords typed on this page since login.
    int failureCount() const { return m_failureCount; }

private:
    void changePassword();

    std::unique_ptr<Ui::PasswordPage> m_ui;
    Dialogs &m_dialogs;
    const PasswordFile &m_passwordFile;
    int m_failureCount = 0;
};

} // namespace songtao
