#pragma once

#include "app/windowdrag.h"

#include <QWidget>

#include <memory>

namespace Ui {
class LoginWindow;
}

namespace songtao {

class Dialogs;
class PasswordFile;
class RandomSource;

// The first window: one password and a drawn verification code guard the
// main window. Borderless; its own title row carries minimise and close.
class LoginWindow final : public QWidget
{
    Q_OBJECT
public:
    LoginWindow(Dialogs &dialogs, const PasswordFile &passwordFile, RandomSource &random,
                QWidget *parent = nullptr);
    ~LoginWindow() override;

    // The four characters drawn last, and the wrong passwords since the
    // window was first shown.
    const QString &verificationCode() const { return m_verificationCode; }
    int failureCount() const { return m_failureCount; }

Q_SIGNALS:
    // The password and the code were right: the main window is to open.
    void loginAccepted();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawVerificationCode();
    void runLoginCheck();

    std::unique_ptr<Ui::LoginWindow> m_ui;
    Dialogs &m_dialogs;
    const PasswordFile &m_passwordFile;
    RandomSource &m_random;
    WindowDrag m_drag{this};
    bool m_activated = false;
    QString m_verificationCode;
    int m_failureCount = 0;
};

} // namespace songtao
