/*
 * Shows every reservation in queue order, highlights the lines whose copy is held, and lets the
 * librarian cancel the selected one. The page remembers the database change stamp and the day of
 * its last read; showing it, or refreshIfChanged while it is visible, reads again only when either
 * has moved. refresh keeps the shown lines in m_lines, so cancelSelected can map the selected row
 * back to its reservation, cancel it by title through Reservations, and then read the list again.
 */
#include "circulation/reservationspage.h"

#include "circulation/reservations.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "widgets/progressivetable.h"
#include "widgets/scanlistview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ReservationsPage::ReservationsPage(PageContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_view(makeScanListView(this, u"列表_预约"_s,
                              u"借书证号,班别,姓名,书名,著译者,预约日期,状态,保留图书"_s,
                              u"85,75,65,150,90,85,125,75"_s)),
      m_list(std::make_unique<ProgressiveTable>(m_view)),
      m_cancel(new QPushButton(u"取消预约"_s, this)),
      m_summary(new QLabel(this))
{
    setWindowTitle(u"预约一览"_s);
    setObjectName(u"预约一览页"_s);
    m_cancel->setObjectName(u"按钮_取消预约"_s);
    m_summary->setObjectName(u"标签_预约合计"_s);
    auto *refresh = new QPushButton(u"刷新"_s, this);
    refresh->setObjectName(u"按钮_刷新预约"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 40, 10, 6); // the tab headers lie over the top strip
    layout->addWidget(
        new QLabel(u"按预约先后排列；状态为“保留至”的图书请放在一边，只借给该读者："_s, this));
    layout->addWidget(m_view, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_summary, 1);
    bar->addWidget(refresh);
    bar->addWidget(m_cancel);
    layout->addLayout(bar);
    connect(refresh, &QPushButton::clicked, this, &ReservationsPage::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &ReservationsPage::cancelSelected);
}

ReservationsPage::~ReservationsPage() = default;

void ReservationsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The arrows choose a line and 取消预约 is one Tab away.
    m_view->setFocus();
    // Coming back to the page after a lending elsewhere, or on a new day, reads the list again;
    // otherwise the rows and the selection stay as they were.
    if (outOfDate())
        refresh();
}

void ReservationsPage::refreshIfChanged()
{
    if (isVisible() && outOfDate())
        refresh();
}

// A lending, return or reservation anywhere moves the stamp; a new day may
// end holds without any write.
bool ReservationsPage::outOfDate()
{
    // m_day starts as a null date, so the first check after construction finds the page out of
    // date.
    return m_stamp != m_context.session.database().changeStamp()
        || m_day != m_context.clock.now().date();
}

void ReservationsPage::refresh()
{
    // The selection is remembered by card, title and author rather than by row, because a cancel
    // or a settled hold can shift the rows. The newline separator keeps "ab"+"c" from matching
    // "a"+"bc".
    const int selectedRow = m_view->selectionModel()->hasSelection()
        ? m_view->selectionModel()->selectedRows().value(0).row()
        : -1;
    const QString selectedKey = selectedRow >= 0 && selectedRow < m_lines.size()
        ? m_lines[selectedRow].cardNumber + u'\n' + m_lines[selectedRow].title + u'\n'
            + m_lines[selectedRow].author
        : QString();
    // The table and m_lines are emptied before the read, so a failed read leaves an empty list
    // under the error text and cancelSelected finds no line to cancel.
    m_list->clear();
    m_lines.clear();
    Database &database = m_context.session.database();
    m_day = m_context.clock.now().date();
    // Read before the stamp is taken: the list passes on holds that ran
    // out, a write of its own that must not count as a change to show.
    const std::optional<QList<ReservationLine>> lines =
        Reservations(database, m_context.clock).list();
    m_stamp = database.changeStamp();
    if (!lines) {
        m_list->finish();
        m_summary->setText(u"无法读取预约记录！"_s);
        return;
    }
    m_lines = *lines;
    for (const ReservationLine &line : m_lines)
        m_list->append({line.cardNumber, line.className, line.name, line.title, line.author,
                        line.reservedOn.toString(u"yyyy-MM-dd"_s), line.stateText(),
                        line.heldBook});
    m_list->finish();
    for (int i = 0; i < m_lines.size(); ++i) {
        // Highlighted lines are the holds whose copy must be put aside.
        m_list->model().setHighlighted(i, !m_lines[i].heldBook.isEmpty());
        const ReservationLine &line = m_lines[i];
        // The librarian's choice stays on its line when the list is read again.
        if (!selectedKey.isEmpty()
            && line.cardNumber + u'\n' + line.title + u'\n' + line.author == selectedKey)
            m_view->selectRow(i);
    }
    m_summary->setText(reservationsSummary(m_lines));
}

void ReservationsPage::cancelSelected()
{
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    // A selected row beyond m_lines cannot be mapped to a reservation, so it is treated as no
    // selection.
    if (selected.isEmpty() || selected.constFirst().row() >= m_lines.size()) {
        m_context.dialogs.notify(u"请先选择一条预约"_s, kNoticeTitle);
        return;
    }
    const ReservationLine line = m_lines[selected.constFirst().row()];
    if (!m_context.dialogs.confirm(cancelQuestion(line), kNoticeTitle))
        return;
    const ReservationOutcome outcome =
        Reservations(m_context.session.database(), m_context.clock).cancel(line);
    if (outcome.result != ReservationResult::Done)
        m_context.dialogs.notify(outcome.message, kNoticeTitle);
    // The list is read again whatever the outcome, so a refusal still leaves the page showing the
    // stored state.
    refresh();
}

} // namespace songtao
