/*
 * A modal box where the librarian types a server address, tests it, saves it or drops it in favour
 * of the desk's own file. The field starts from the address already saved. The test button calls
 * tryServerAddress while the box waits, and shows the answer in green or red. Save passes the text
 * to saveServerAddress and closes the box only when no refusal comes back. Each kept or forgotten
 * address is confirmed through the shared Dialogs before the box closes.
 */
#include "maintenance/serveraddresspage.h"

#include "common/dialogs.h"
#include "session/deskserver.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// One text serves as the window title, the object name and the title of every notice this box
// raises.
const QString kTitle = QStringLiteral("连接图书馆服务器");

} // namespace

ServerAddressPage::ServerAddressPage(Dialogs &dialogs, const QString &shownLocation,
                                     QWidget *parent)
    : QDialog(parent),
      m_dialogs(dialogs),
      m_address(new QLineEdit(this)),
      m_result(new QLabel(this))
{
    setWindowTitle(kTitle);
    setObjectName(kTitle);
    m_address->setObjectName(u"编辑框_服务器地址"_s);
    m_address->setPlaceholderText(u"postgresql://desk1@server/library"_s);
    // The field shows the address saved now; when there is none, it stays empty and the
    // placeholder shows the expected form of an address.
    m_address->setText(savedServerAddress());
    m_address->setMinimumWidth(420);
    m_result->setObjectName(u"标签_连接结果"_s);
    m_result->setWordWrap(true);
    // The result can be selected with the mouse, so a connection error can be copied as it stands.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // `shownLocation` follows the fixed text, so the librarian can compare the open library with
    // the address in the field, which may differ after a save.
    auto *note =
        new QLabel(u"本机每次启动时打开这个服务器上的图书馆。密码不写在地址里，请登记在本机的 "
                   "~/.pgpass、PGPASSFILE 或连接服务文件中。更改在下次启动程序时生效。\n"
                   "现在打开的图书馆："_s
                       + shownLocation,
                   this);
    note->setWordWrap(true);

    auto *test = new QPushButton(u"测试连接"_s, this);
    test->setObjectName(u"按钮_测试连接"_s);
    // A test only reports; it keeps nothing and leaves the box open.
    connect(test, &QPushButton::clicked, this, &ServerAddressPage::testConnection);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(u"保存"_s, QDialogButtonBox::AcceptRole);
    save->setObjectName(u"按钮_保存服务器地址"_s);
    QPushButton *local = buttons->addButton(u"改用本机数据文件"_s, QDialogButtonBox::ActionRole);
    local->setObjectName(u"按钮_改用本机文件"_s);
    // Only a desk that keeps an address has something to go back from.
    local->setEnabled(!savedServerAddress().isEmpty());
    QPushButton *close = buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"按钮_关闭"_s);
    connect(save, &QPushButton::clicked, this, &ServerAddressPage::save);
    connect(local, &QPushButton::clicked, this, &ServerAddressPage::useLocalFile);
    // Closing rejects the box, so nothing typed since the last save is kept.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QFormLayout(this);
    layout->addRow(note);
    layout->addRow(u"服务器地址："_s, m_address);
    layout->addRow(test, m_result);
    layout->addRow(buttons);
}

void ServerAddressPage::edit(Dialogs &dialogs, const QString &shownLocation, QWidget *parent)
{
    // The page lives on the stack: exec blocks until save, the local-file button or close ends it,
    // and the box is destroyed on return.
    ServerAddressPage page(dialogs, shownLocation, parent);
    page.exec();
}

void ServerAddressPage::testConnection()
{
    m_result->setText(u"正在连接……"_s);
    // setText only schedules a paint, and tryServerAddress blocks the event loop, so repaint draws
    // the waiting text now rather than after the attempt.
    m_result->repaint();
    // The wait cursor spans only the blocking call and is restored before the result is shown, one
    // restore for the one set.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString problem = tryServerAddress(m_address->text());
    QGuiApplication::restoreOverrideCursor();
    // An empty answer from tryServerAddress means the connection worked; any other text is its own
    // reason and is shown as it comes.
    m_result->setText(problem.isEmpty() ? u"连接成功，服务器上的图书馆可以使用。"_s : problem);
    m_result->setStyleSheet(problem.isEmpty() ? u"color: #006400;"_s : u"color: #b00000;"_s);
}

void ServerAddressPage::save()
{
    // A non-empty refusal means nothing was kept: the box stays open with focus on the field, so
    // the address can be corrected.
    if (const QString refusal = saveServerAddress(m_address->text()); !refusal.isEmpty()) {
        m_dialogs.notify(refusal, kTitle, MessageIcon::Warning);
        m_address->setFocus();
        return;
    }
    m_dialogs.notify(u"已保存。下次启动程序时打开这个服务器上的图书馆。"_s, kTitle,
                     MessageIcon::Information);
    accept();
}

void ServerAddressPage::useLocalFile()
{
    // No check is needed here, because the button is enabled only when an address was saved when
    // the box was built.
    forgetServerAddress();
    m_dialogs.notify(u"已改回本机的数据文件，下次启动程序时生效。"_s, kTitle,
                     MessageIcon::Information);
    accept();
}

} // namespace songtao
