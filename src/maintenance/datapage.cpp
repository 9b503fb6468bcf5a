/*
 * Builds the data page. It shows where the library and its backups live, lists the backups for
 * restoring, and sets how many backups are kept. It also starts backups and table clearings and
 * runs the browser catalogue server. The form's widgets are joined by ones placed at fixed
 * coordinates in bands the form leaves free, and growWithForm keeps all of them placed as the page
 * resizes. refreshBackupList is the common step after a backup, clearing or restore, redrawing the
 * folder text, the kept count and the list together. The page owns the catalogue server;
 * serveCatalogue saves the setting and replaces any running server.
 */
#include "maintenance/datapage.h"

#include "common/dialogs.h"
#include "maintenance/backups.h"
#include "maintenance/clearing.h"
#include "maintenance/lookupserverspage.h"
#include "maintenance/restore.h"
#include "maintenance/serveraddresspage.h"
#include "maintenance/webcataloguepage.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "ui_datapage.h"
#include "web/catalogueserver.h"
#include "web/catalogueserving.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

DataPage::DataPage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::DataPage>()), m_context(context)
{
    m_ui->setupUi(this);
    applyFormSettings(this);

    // Where the library lives, so that the librarian can find the file to
    // copy or move it: in the form's empty band between the tabs (the top
    // 24 pixels of the page lie under them) and the buttons.
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(u"标签_数据位置"_s);
    // The label's geometry must be set before showDataFolder, which elides the text to the label's
    // width.
    m_folderLabel->setGeometry(66, 24, 496, 22);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Beside it, the way to a library kept on a server (or back).
    m_serverButton = new QPushButton(u"连接图书馆服务器…"_s, this);
    m_serverButton->setObjectName(u"connectServerButton"_s);
    m_serverButton->setGeometry(566, 24, 156, 22);
    connect(m_serverButton, &QPushButton::clicked, this, [this] {
        // The dialog edits the session's current location, whether that is a folder or a server.
        ServerAddressPage::edit(m_context.dialogs, m_context.session.location(), this);
    });
    showDataFolder();
    addRestoreRow();

    // The catalogue for browsers, in the free place left of the list's caption.
    m_webButton = new QPushButton(u"网上书目…"_s, this);
    m_webButton->setObjectName(u"按钮_网上书目"_s);
    m_webButton->setGeometry(196, 89, 128, 28);
    m_webButton->setToolTip(u"让读者和老师在浏览器里查书（只能查询，不显示读者信息）"_s);
    connect(m_webButton, &QPushButton::clicked, this, [this] {
        // The dialog gets the current status and a callback into serveCatalogue, so a change made
        // there starts or stops the server at once. It runs modally.
        WebCataloguePage page(
            savedCatalogueServing(), m_catalogueStatus,
            [this](const CatalogueServing &serving) { return serveCatalogue(serving); }, this);
        page.exec();
    });
    // The catalogue servers asked for an ISBN's records, right of the
    // list's caption.
    auto *lookupButton = new QPushButton(u"编目服务器…"_s, this);
    lookupButton->setObjectName(u"按钮_编目服务器"_s);
    lookupButton->setGeometry(459, 89, 128, 28);
    lookupButton->setToolTip(u"设置按ISBN查询编目记录时询问的 Z39.50 服务器"_s);
    connect(lookupButton, &QPushButton::clicked, this, [this] {
        LookupServersPage page(m_context.session.database(), m_context.dialogs, this);
        page.exec();
    });
    // A desk that served when its window last closed serves again.
    const CatalogueServing serving = savedCatalogueServing();
    if (serving.on)
        serveCatalogue(serving);
    else
        m_catalogueStatus = u"未提供网上书目"_s;

    connect(m_ui->按钮_备份数据库, &QPushButton::clicked, this, [this] {
        const bool backedUp = backupDatabase(m_context.session, m_context.clock);
        // The list is refreshed whatever the result, since the folder and kept count are read anew
        // as well.
        refreshBackupList();
        if (backedUp)
            m_context.dialogs.notify(u"备份数据库成功"_s, kNoticeTitle);
        else
            m_context.dialogs.notify(kBackupFailedText, kNoticeTitle, MessageIcon::Error);
    });
    // Each call returns a slot bound to its own target, so the three clear buttons share one body.
    const auto clearing = [this](ClearTarget target) {
        return [this, target] {
            clearTable(target, m_context.session, m_context.dialogs, m_context.clock);
            refreshBackupList();
        };
    };
    connect(m_ui->按钮_清空图书数据, &QPushButton::clicked, this, clearing(ClearTarget::Books));
    connect(m_ui->按钮_清空读者数据, &QPushButton::clicked, this, clearing(ClearTarget::Readers));
    connect(m_ui->按钮_清空借出数据, &QPushButton::clicked, this, clearing(ClearTarget::LentBooks));
    // The row of buttons and the captions stay centred over the list.
    QList<GrowthRule> rules;
    // These names must match the objectNames set above and in the form. These widgets centre
    // horizontally and keep their height, while the list stretches both ways.
    for (const QString &name :
         {u"按钮_备份数据库"_s, u"按钮_清空图书数据"_s, u"按钮_清空读者数据"_s,
          u"按钮_清空借出数据"_s, u"透明标签15"_s, u"标签_数据位置"_s, u"按钮_恢复备份"_s,
          u"connectServerButton"_s, u"按钮_网上书目"_s, u"按钮_编目服务器"_s})
        rules.append({name, Growth::Centre, Growth::Stay});
    rules.append({u"列表框1"_s, Growth::Stretch, Growth::Stretch});
    growWithForm(this, rules);
}

DataPage::~DataPage() = default;

QString DataPage::serveCatalogue(const CatalogueServing &serving)
{
    saveCatalogueServing(serving);
    // The old server is destroyed first, so at most one exists, and a saved "off" leaves none.
    m_catalogueServer.reset();
    if (!serving.on) {
        m_catalogueStatus = u"未提供网上书目"_s;
        return m_catalogueStatus;
    }
    m_catalogueServer =
        std::make_unique<CatalogueServer>(m_context.session.database(), &m_context.clock);
    if (!m_catalogueServer->start(listenAddress(serving), serving.port)) {
        m_catalogueStatus = u"无法在端口 %1 上提供网上书目：%2"_s.arg(serving.port)
                                .arg(m_catalogueServer->errorText());
        // After a failed start the server is discarded, so a null m_catalogueServer always means
        // nothing is served.
        m_catalogueServer.reset();
        return m_catalogueStatus;
    }
    m_catalogueStatus =
        u"正在提供网上书目：%1"_s.arg(browserAddress(serving, m_catalogueServer->port()));
    // A setting that is not reachable is marked as opening only on this computer.
    if (!serving.reachable)
        m_catalogueStatus += u"（只有本机能打开）"_s;
    return m_catalogueStatus;
}

void DataPage::showDataFolder()
{
    const QString folder = QDir::toNativeSeparators(m_context.session.dataFolder());
    // On a server there is no library file here to find, copy or rescue:
    // the server's administrator keeps it; this desk keeps its backups.
    QString text = u"数据库及其备份所在的文件夹："_s + folder;
    QString tip = text;
    // On a server, the label names the server as well as the local backup folder, and the tooltip
    // explains why no file checks apply.
    if (m_context.session.onServer()) {
        text = u"图书馆服务器："_s + m_context.session.location() + u"；本机备份所在的文件夹："_s
            + folder;
        tip = text + u"\n服务器上的图书馆没有数据库文件：文件的检查与损坏抢救只用于本机文件。"_s;
    }
    m_folderLabel->setText(
        m_folderLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, m_folderLabel->width()));
    m_folderLabel->setToolTip(tip);
}

// In the band beside the list's caption, left free by the form: how many
// backups to keep on the left, the restore button on the right.
void DataPage::addRestoreRow()
{
    auto *keepLabel = new QLabel(u"只保留最新的"_s, this);
    keepLabel->setObjectName(u"标签_保留备份"_s);
    keepLabel->setGeometry(8, 89, 90, 26);
    m_keptBackups = new QSpinBox(this);
    m_keptBackups->setObjectName(u"数字框_保留备份份数"_s);
    m_keptBackups->setGeometry(98, 89, 84, 26);
    // 0 is shown as "全部" through the special value text, matching readKeptBackups' 0 for keep all.
    m_keptBackups->setRange(0, kMaxKeptBackups);
    m_keptBackups->setSpecialValueText(u"全部"_s);
    m_keptBackups->setSuffix(u" 份"_s);
    m_keptBackups->setToolTip(
        u"新备份做好后，只留下最新的这么多份备份，更早的删除；“全部”不删除任何备份"_s);
    keepLabel->setBuddy(m_keptBackups);
    connect(m_keptBackups, &QSpinBox::editingFinished, this, [this] {
        Database &database = m_context.session.database();
        // editingFinished also fires when focus leaves, so an unchanged value writes nothing.
        if (m_keptBackups->value() == readKeptBackups(database))
            return;
        if (!saveKeptBackups(database, m_keptBackups->value())) {
            m_context.dialogs.notify(u"保存设置失败"_s, kNoticeTitle, MessageIcon::Error);
            // After a failed save, the box goes back to the stored value, so it never shows a
            // count that is not in effect.
            showKeptBackups();
        }
    });

    m_restoreButton = new QPushButton(u"恢复所选备份"_s, this);
    m_restoreButton->setObjectName(u"按钮_恢复备份"_s);
    m_restoreButton->setGeometry(594, 88, 128, 28);
    // The button stays disabled until a row is current; refreshBackupList disables it again after
    // clearing the list.
    m_restoreButton->setEnabled(false);
    connect(m_restoreButton, &QPushButton::clicked, this, &DataPage::restoreSelected);
    connect(m_ui->列表框1, &QListWidget::currentRowChanged, this,
            [this](int row) { m_restoreButton->setEnabled(row >= 0); });
    // Activating a row (double-click or Enter) restores just as the button does.
    connect(m_ui->列表框1, &QListWidget::itemActivated, this, &DataPage::restoreSelected);
}

void DataPage::showKeptBackups()
{
    // The spin box's signals are blocked while it is loaded from the stored setting.
    const QSignalBlocker quiet(m_keptBackups);
    m_keptBackups->setValue(readKeptBackups(m_context.session.database()));
}

void DataPage::restoreSelected()
{
    const QListWidgetItem *item = m_ui->列表框1->currentItem();
    if (item == nullptr)
        return;
    // Each item's text is a full backup path from listBackups, inspected again at the moment of
    // restoring.
    const BackupSummary summary = inspectBackup(item->text(), m_context.session.databasePath());
    if (!summary.usable) {
        m_context.dialogs.notify(u"所选备份不能使用：\n"_s + summary.problems.join(u'\n'),
                                 kNoticeTitle, MessageIcon::Warning);
        return;
    }
    const std::optional<UndoneByRestore> undone =
        undoneByRestore(m_context.session.database(), summary.path);
    if (!m_context.dialogs.confirmCancelByDefault(restoreQuestion(summary, undone), kWarningTitle))
        return;
    const RestoreOutcome outcome = restoreBackup(m_context.session, m_context.clock, summary.path);
    refreshBackupList();
    // Other pages are told for both Restored and ReopenFailed; any other result leaves them alone.
    if (outcome.result == RestoreResult::Restored || outcome.result == RestoreResult::ReopenFailed)
        Q_EMIT libraryReplaced();
    m_context.dialogs.notify(outcome.message, kNoticeTitle,
                             outcome.result == RestoreResult::Restored ? MessageIcon::Information
                                                                       : MessageIcon::Warning);
}

void DataPage::refreshBackupList()
{
    showDataFolder();
    showKeptBackups();
    m_ui->列表框1->clear();
    m_ui->列表框1->addItems(listBackups(m_context.session.dataFolder()));
    // The list was cleared, so no row is current and the button starts disabled.
    m_restoreButton->setEnabled(false);
}

} // namespace songtao
