#include "circulation/reservationspage.h"

#include "circulation/reservations.h"
#include "common/dialogs.h"
#include "widgets/progressivetable.h"
#include "widgets/scanlistview.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ReservationsPage::ReservationsPage(Database &database, Dialogs &dialogs, const Clock &clock,
                                   QWidget *parent)
    : QDialog(parent),
      m_dialogs(dialogs),
      m_reservations(std::make_unique<Reservations>(database, clock)),
      m_view(makeScanListView(this, u"列表_预约"_s,
                              u"借书证号,班别,姓名,书名,著译者,预约日期,状态,保留图书"_s,
                              u"90,80,80,220,120,90,130,80"_s)),
      m_list(std::make_unique<ProgressiveTable>(m_view)),
      m_cancel(new QPushButton(u"取消预约"_s, this))
{
    setWindowTitle(u"预约一览"_s);
    setObjectName(u"预约一览"_s);
    resize(960, 480);
    m_cancel->setObjectName(u"按钮_取消预约"_s);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"关闭"_s);
    buttons->addButton(m_cancel, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &ReservationsPage::cancelSelected);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(u"按预约先后排列；状态为“保留至”的图书请放在一边，留给该读者："_s, this));
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    refresh();
}

ReservationsPage::~ReservationsPage() = default;

void ReservationsPage::showList(Database &database, Dialogs &dialogs, const Clock &clock,
                                QWidget *parent)
{
    ReservationsPage page(database, dialogs, clock, parent);
    page.exec();
}

void ReservationsPage::refresh()
{
    m_list->clear();
    m_lines.clear();
    const std::optional<QList<ReservationLine>> lines = m_reservations->list();
    if (!lines) {
        m_dialogs.notify(u"无法读取预约记录！"_s, kNoticeTitle);
        m_list->finish();
        return;
    }
    m_lines = *lines;
    for (const ReservationLine &line : m_lines)
        m_list->append({line.cardNumber, line.className, line.name, line.title, line.author,
                        line.reservedOn.toString(u"yyyy-MM-dd"_s), line.stateText(),
                        line.heldBook});
    m_list->finish();
    for (int i = 0; i < m_lines.size(); ++i)
        m_list->model().setHighlighted(i, !m_lines[i].heldBook.isEmpty());
}

void ReservationsPage::cancelSelected()
{
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty() || selected.constFirst().row() >= m_lines.size()) {
        m_dialogs.notify(u"请先选择一条预约"_s, kNoticeTitle);
        return;
    }
    const ReservationOutcome outcome = m_reservations->cancel(m_lines[selected.constFirst().row()]);
    if (outcome.result != ReservationResult::Done)
        m_dialogs.notify(outcome.message, kNoticeTitle);
    refresh();
}

} // namespace songtao
