/*
 * Builds the borderless login window from its form and checks what is typed against the password
 * file and the drawn code. The first showing resets the failure count, draws a code and puts the
 * cursor in the password box. Each attempt, by button or by Enter, goes to checkLogin with the
 * failure count and current code, and its outcome picks the reaction: a notice, clearing and
 * refocusing a box, a fresh code, ending the program, or the loginAccepted signal.
 */
#include "app/loginwindow.h"

#include "app/passwordrules.h"
#include "app/pictures.h"
#include "app/verificationcode.h"
#include "app/windowcolours.h"
#include "common/dialogs.h"
#include "common/programend.h"
#include "ui_loginwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace songtao {

LoginWindow::LoginWindow(Dialogs &dialogs, const PasswordFile &passwordFile, RandomSource &random,
                         QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::LoginWindow>()),
      m_dialogs(dialogs),
      m_passwordFile(passwordFile),
      m_random(random)
{
    loadPictures();
    m_ui->setupUi(this);
    setGeometry(50, 50, 380, 250);
    // The icon is read from the form's icon picture, so this must come after setupUi.
    setWindowIcon(m_ui->图片框_图标->pixmap());
    // The icon and the picture buttons take the mouse: a press on them
    // never drags the window. The captions are drawn on the background, so a
    // press on them drags it as the background does.
    m_ui->图片框_图标->setAttribute(Qt::WA_NoMousePropagation);
    m_ui->图片框1->setAttribute(Qt::WA_NoMousePropagation);
    for (QLabel *caption : {m_ui->透明标签1, m_ui->透明标签2, m_ui->透明标签3, m_ui->透明标签4})
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_ui->按钮登录系统, &QPushButton::clicked, this, &LoginWindow::runLoginCheck);
    // The keyboard alone logs in: Enter in either box, or on a focused button.
    connect(m_ui->编辑框pass, &QLineEdit::returnPressed, this, &LoginWindow::runLoginCheck);
    connect(m_ui->编辑框_验证码, &QLineEdit::returnPressed, this, &LoginWindow::runLoginCheck);
    // With auto-default, Enter on the focused login button clicks it.
    m_ui->按钮登录系统->setAutoDefault(true);
    connect(m_ui->图形按钮_最小化, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_ui->图形按钮_关闭, &QToolButton::clicked, this, [] { endProgram(); });
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event also comes when the window is shown again, such as after being minimised; the
    // flag keeps the reset, the new code and the focus to the first showing only.
    if (m_activated)
        return;
    m_activated = true;
    m_failureCount = 0;
    drawVerificationCode();
    m_ui->编辑框pass->setFocus();
}

void LoginWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kWindowBlue);
}

void LoginWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the left button drags; empty edges move the whole window rather than resize it.
    if (event->button() == Qt::LeftButton)
        m_drag.start({}, event->globalPosition().toPoint());
}

void LoginWindow::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.follow(event->globalPosition().toPoint());
}

void LoginWindow::mouseReleaseEvent(QMouseEvent *)
{
    m_drag.finish();
}

void LoginWindow::drawVerificationCode()
{
    CodeCanvas *canvas = m_ui->画板1;
    const VerificationDrawing drawing =
        songtao::drawVerificationCode(canvas->width(), canvas->height(), m_random);
    canvas->showDrawing(drawing);
    // Kept so that the next runLoginCheck compares the typed code with this drawing.
    m_verificationCode = drawing.code;
}

void LoginWindow::runLoginCheck()
{
    const LoginResult result = checkLogin(m_passwordFile, m_failureCount, m_verificationCode,
                                          m_ui->编辑框pass->text(), m_ui->编辑框_验证码->text());
    switch (result.outcome) {
    case LoginOutcome::PasswordMissing:
        m_dialogs.notify(result.message, kNoticeTitle);
        m_ui->编辑框pass->setFocus();
        return;
    // Only the notice: both boxes keep their text.
    case LoginOutcome::FirstUseReset:
        m_dialogs.notify(result.message, kNoticeTitle);
        return;
    case LoginOutcome::WrongPassword:
    case LoginOutcome::WrongPasswordLimit:
        m_ui->编辑框pass->clear();
        m_ui->编辑框pass->setFocus();
        m_dialogs.notify(result.message, kNoticeTitle);
        // The notice comes first, so the last wrong attempt is reported before the program ends.
        if (result.outcome == LoginOutcome::WrongPasswordLimit)
            endProgram();
        return;
    case LoginOutcome::WrongCode:
        m_ui->编辑框_验证码->clear();
        m_ui->编辑框_验证码->setFocus();
        m_dialogs.notify(result.message, kNoticeTitle);
        // A wrong code replaces the drawing, so each new try is against a fresh code.
        drawVerificationCode();
        return;
    case LoginOutcome::Accepted:
        Q_EMIT loginAccepted();
        return;
    }
}

} // namespace songtao
