/*
 * A dialog that edits the Z39.50 server list as a three-column table. The constructor builds the
 * table and buttons and fills one row per saved server; addRow and removeSelectedRow edit rows.
 * save collects the rows through servers(), which checks each with lookupServerRefusal, and then
 * writes them with saveLookupServers. The syntax and character-set cells are combo boxes placed
 * with setCellWidget, so servers() reads them back by casting the cell widgets.
 */
#include "maintenance/lookupserverspage.h"

#include "common/dialogs.h"
#include "records/lookupservers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Column indices, in the same order as the header labels set in the constructor.
enum Column { kTarget, kSyntax, kEncoding };

// Offered record syntaxes. A saved syntax not in this list shows as the first, usmarc.
const QStringList kSyntaxes = {u"usmarc"_s, u"unimarc"_s};
// Shown as the librarian reads them; stored by encodingName().
const QList<std::pair<QString, MarcEncoding>> kEncodings = {
    {u"自动判断"_s, MarcEncoding::Detect},
    {u"utf-8"_s, MarcEncoding::Utf8},
    {u"gb18030"_s, MarcEncoding::Gb18030},
};

} // namespace

LookupServersPage::LookupServersPage(Database &database, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_dialogs(dialogs),
      m_table(new QTableWidget(0, 3, this))
{
    setObjectName(u"编目服务器"_s);
    setWindowTitle(u"编目服务器"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(u"按ISBN查询时依次询问的 Z39.50 服务器。"
                   u"地址写作 tcp:主机:端口/数据库，例如 tcp:z3950.example.cn:210/UCS01；"
                   u"中文书目一般是 unimarc（CNMARC），外文书目一般是 usmarc（MARC 21）。"_s,
                   this));
    // The label is item 0 of the layout, just added; word wrap keeps the long help text within the
    // dialog's width.
    layout->itemAt(0)->widget()->setProperty("wordWrap", true);
    m_table->setObjectName(u"表格_编目服务器"_s);
    m_table->setHorizontalHeaderLabels({u"地址"_s, u"记录格式"_s, u"字符集"_s});
    m_table->horizontalHeader()->setSectionResizeMode(kTarget, QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumWidth(560);
    layout->addWidget(m_table);

    auto *rowButtons = new QHBoxLayout;
    auto *add = new QPushButton(u"添加"_s, this);
    add->setObjectName(u"按钮_添加服务器"_s);
    auto *remove = new QPushButton(u"删除"_s, this);
    remove->setObjectName(u"按钮_删除服务器"_s);
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(remove, &QPushButton::clicked, this, &LookupServersPage::removeSelectedRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"保存"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &LookupServersPage::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // When the saved list cannot be read, the table simply starts empty.
    const std::optional<QList<LookupServer>> saved = readLookupServers(m_database);
    for (const LookupServer &server : saved.value_or(QList<LookupServer>{}))
        addRow(server);
}

void LookupServersPage::addRow(const LookupServer &server)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, kTarget, new QTableWidgetItem(server.target));
    auto *syntax = new QComboBox(m_table);
    syntax->addItems(kSyntaxes);
    // indexOf gives -1 for a syntax not in kSyntaxes, and max clamps that to index 0.
    syntax->setCurrentIndex(std::max(0, int(kSyntaxes.indexOf(server.recordSyntax))));
    m_table->setCellWidget(row, kSyntax, syntax);
    auto *encoding = new QComboBox(m_table);
    // The combo's indices follow kEncodings' order, which servers() relies on. When no encoding
    // matches, the first addItem has already made 自动判断 current.
    for (const auto &[name, value] : kEncodings) {
        encoding->addItem(name);
        if (value == server.encoding)
            encoding->setCurrentIndex(encoding->count() - 1);
    }
    m_table->setCellWidget(row, kEncoding, encoding);
    // Makes the new row current, so 删除 pressed right after 添加 removes it.
    m_table->setCurrentCell(row, kTarget);
}

void LookupServersPage::removeSelectedRow()
{
    // currentRow is -1 when no row is current, and then nothing is removed.
    if (m_table->currentRow() >= 0)
        m_table->removeRow(m_table->currentRow());
}

QList<LookupServer> LookupServersPage::servers(QString &refusal) const
{
    QList<LookupServer> servers;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *target = m_table->item(row, kTarget);
        const QString text = target ? target->text().trimmed() : QString();
        // Rows whose address is blank or only spaces are skipped rather than refused.
        if (text.isEmpty())
            continue;
        const auto *syntax = qobject_cast<QComboBox *>(m_table->cellWidget(row, kSyntax));
        const auto *encoding = qobject_cast<QComboBox *>(m_table->cellWidget(row, kEncoding));
        // QList::value returns a default pair for an out-of-range index, so a combo with no
        // selection does not read past kEncodings.
        const LookupServer server{text, syntax->currentText(),
                                  kEncodings.value(encoding->currentIndex()).second};
        refusal = lookupServerRefusal(server);
        // The first refused row ends the scan: `refusal` holds its reason and the returned list is
        // empty.
        if (!refusal.isEmpty())
            return {};
        servers.append(server);
    }
    return servers;
}

void LookupServersPage::save()
{
    QString refusal;
    const QList<LookupServer> chosen = servers(refusal);
    // After a refusal or a failed write the dialog stays open with the rows as edited. Only a
    // successful save closes it through accept().
    if (!refusal.isEmpty()) {
        m_dialogs.notify(refusal, kNoticeTitle, MessageIcon::Warning);
        return;
    }
    if (!saveLookupServers(m_database, chosen)) {
        m_dialogs.notify(u"保存设置失败"_s, kNoticeTitle, MessageIcon::Error);
        return;
    }
    accept();
}

} // namespace songtao
