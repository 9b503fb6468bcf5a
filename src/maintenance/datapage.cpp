#include "maintenance/datapage.h"

#include "common/dialogs.h"
#include "maintenance/backups.h"
#include "maintenance/clearing.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "ui_datapage.h"
#include "widgets/formsettings.h"

#include <QDir>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

DataPage::DataPage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::DataPage>()), m_context(context)
{
    m_ui->setupUi(this);
    applyFormSettings(this);

    // Where the library lives, above the buttons in the form's empty band, so
    // that the librarian can find the file to copy or move it.
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(u"标签_数据位置"_s);
    m_folderLabel->setGeometry(66, 12, 656, 24);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showDataFolder();

    connect(m_ui->按钮_备份数据库, &QPushButton::clicked, this, [this] {
        const bool backedUp = backupDatabase(m_context.session, m_context.clock);
        refreshBackupList();
        if (backedUp)
            m_context.dialogs.notify(u"备份数据库成功"_s, kNoticeTitle);
        else
            m_context.dialogs.notify(kBackupFailedText, kNoticeTitle, MessageIcon::Error);
    });
    const auto clearing = [this](ClearTarget target) {
        return [this, target] {
            clearTable(target, m_context.session, m_context.dialogs, m_context.clock);
            refreshBackupList();
        };
    };
    connect(m_ui->按钮_清空图书数据, &QPushButton::clicked, this, clearing(ClearTarget::Books));
    connect(m_ui->按钮_清空读者数据, &QPushButton::clicked, this, clearing(ClearTarget::Readers));
    connect(m_ui->按钮_清空借出数据, &QPushButton::clicked, this, clearing(ClearTarget::LentBooks));
}

DataPage::~DataPage() = default;

void DataPage::showDataFolder()
{
    const QString folder = QDir::toNativeSeparators(m_context.session.dataFolder());
    const QString text = u"数据库及其备份所在的文件夹："_s + folder;
    m_folderLabel->setText(
        m_folderLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, m_folderLabel->width()));
    m_folderLabel->setToolTip(text);
}

void DataPage::refreshBackupList()
{
    showDataFolder();
    m_ui->列表框1->clear();
    m_ui->列表框1->addItems(listBackups(m_context.session.dataFolder()));
}

} // namespace songtao
