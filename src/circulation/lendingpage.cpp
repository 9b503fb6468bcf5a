/*
 * The Qt page for lending, returning, renewing and reserving. It is the CirculationView of its own
 * Circulation: buttons, Enter in the boxes and the F6/F7 shortcuts call into Circulation, which
 * draws back through showAvailability, showBorrower and showLoans. Most actions return where the
 * cursor should go, and focus() applies it. A database change stamp, taken whenever loans are
 * drawn, lets showEvent and refreshIfChanged read the shown reader's loans again once the library
 * has changed. An event filter on the loan list sends typed characters to the book box.
 */
#include "circulation/lendingpage.h"

#include "circulation/lendingrulespage.h"
#include "circulation/renewal.h"
#include "circulation/reservations.h"
#include "common/dialogs.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "ui_lendingpage.h"
#include "widgets/columnfit.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"
#include "widgets/progressivetable.h"

#include <QKeyEvent>
#include <QShortcut>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

LendingPage::LendingPage(PageContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_ui(std::make_unique<Ui::LendingPage>()),
      m_circulation(context.session.database(), context.dialogs, context.clock, *this)
{
    m_ui->setupUi(this);
    m_loans = std::make_unique<ProgressiveTable>(m_ui->超级列表框_显示借书情况);
    keepColumnsWhole(m_ui->超级列表框_显示借书情况);

    // Below the list, left of "还书": the one place the form leaves free.
    auto *rules = new QPushButton(u"借阅规则…"_s, this);
    rules->setObjectName(u"按钮_借阅规则"_s);
    // Fixed positions on the form; growWithForm below moves these buttons down as the form grows.
    rules->setGeometry(21, 516, 110, 32);
    auto *renew = new QPushButton(u"续借 (F6)"_s, this);
    renew->setObjectName(u"按钮_续借"_s);
    renew->setGeometry(137, 516, 92, 32);
    auto *reserve = new QPushButton(u"预约 (F7)"_s, this);
    reserve->setObjectName(u"按钮_预约"_s);
    reserve->setGeometry(234, 516, 92, 32);
    auto *reservations = new QPushButton(u"预约一览"_s, this);
    reservations->setObjectName(u"按钮_预约一览"_s);
    reservations->setGeometry(473, 516, 110, 32);
    applyFormSettings(this);

    connect(m_ui->按钮_查询借书情况, &QPushButton::clicked, this, &LendingPage::query);
    connect(m_ui->按钮_借书, &QPushButton::clicked, this, &LendingPage::lend);
    connect(m_ui->按钮_还书, &QPushButton::clicked, this, &LendingPage::returnBook);
    connect(rules, &QPushButton::clicked, this, &LendingPage::editRules);
    connect(renew, &QPushButton::clicked, this, &LendingPage::renewSelected);
    connect(reserve, &QPushButton::clicked, this, &LendingPage::reserveTitle);
    connect(reservations, &QPushButton::clicked, this, &LendingPage::reservationsRequested);
    // F6 and F7 work whenever the page or any of its children has the focus, not just one box.
    for (const auto &[key, action] : {std::pair{Qt::Key_F6, &LendingPage::renewSelected},
                                      std::pair{Qt::Key_F7, &LendingPage::reserveTitle}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
    // A card scan followed by Enter queries and moves on to the book box, so the next scan lends
    // without a click.
    connect(m_ui->编辑框_借书证号_借书还书, &QLineEdit::returnPressed, this, [this] {
        query();
        focus(CirculationFocus::BookNumberBox);
    });
    connect(m_ui->编辑框_借书编号, &QLineEdit::returnPressed, this, &LendingPage::lend);
    // Tab leaves the list for "还书" rather than walking its cells.
    m_ui->超级列表框_显示借书情况->setTabKeyNavigation(false);
    m_ui->超级列表框_显示借书情况->installEventFilter(this);
    growWithForm(this,
                 {
                     {u"超级列表框_显示借书情况"_s, Growth::Stretch, Growth::Stretch},
                     {u"按钮_还书"_s, Growth::Centre, Growth::Follow},
                     {u"按钮_借阅规则"_s, Growth::Stay, Growth::Follow},
                     {u"按钮_续借"_s, Growth::Stay, Growth::Follow},
                     {u"按钮_预约"_s, Growth::Stay, Growth::Follow},
                     {u"按钮_预约一览"_s, Growth::Centre, Growth::Follow},
                     {u"透明标签18"_s, Growth::Follow, Growth::Follow},
                 });
}

LendingPage::~LendingPage() = default;

void LendingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The library changed while another page was in front (a restore, a
    // clearing, a command beside the window): the reader's loans are read
    // again rather than shown as they were.
    if (!m_circulation.shownCardNumber().isEmpty()
        && m_loansStamp != m_context.session.database().changeStamp()) {
        clearLog();
        m_circulation.showReaderLoans(m_circulation.shownCardNumber());
    }
    focus(CirculationFocus::CardNumberBox);
}

// Like the check in showEvent, but without clearing the log or moving the focus, so it can run
// while the page stays in front.
void LendingPage::refreshIfChanged()
{
    if (!m_circulation.shownCardNumber().isEmpty()
        && m_loansStamp != m_context.session.database().changeStamp())
        m_circulation.showReaderLoans(m_circulation.shownCardNumber());
}

// Typing while the loan list has the focus is a scan meant for the book
// box: it goes there instead of choosing a row by its first letters.
bool LendingPage::eventFilter(QObject *watched, QEvent *event)
{
    // Tab into the list chooses its first loan, so that the arrows and
    // "还书" work from there without a mouse.
    QTableView *list = m_ui->超级列表框_显示借书情况;
    // Only when nothing is selected and the list has at least one row; an empty list is left
    // alone.
    if (watched == list && event->type() == QEvent::FocusIn
        && !list->selectionModel()->hasSelection() && list->model()->rowCount() > 0) {
        list->setCurrentIndex(list->model()->index(0, 0));
        list->selectRow(0);
    }
    if (watched == m_ui->超级列表框_显示借书情况 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Printable text without Ctrl or Alt counts as typing; arrows, Enter, Tab and shortcuts
        // carry no printable text and reach the list as usual.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typed) {
            QLineEdit *box = m_ui->编辑框_借书编号;
            // The first character moves the focus and selects the old number, so the insert
            // replaces it; later keys go straight to the box.
            if (focusWidget() != box) {
                box->setFocus();
                box->selectAll();
            }
            box->insert(key->text());
            // Consumed, so the list never searches its rows by the typed letters.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LendingPage::query()
{
    m_ui->按钮_查询借书情况->setEnabled(false);
    clearLog();
    m_circulation.showReaderLoans(m_ui->编辑框_借书证号_借书还书->text());
    m_ui->按钮_查询借书情况->setEnabled(true);
}

void LendingPage::lend()
{
    m_ui->按钮_借书->setEnabled(false);
    const CirculationFocus where =
        m_circulation.lend(m_ui->编辑框_借书证号_借书还书->text(), m_ui->编辑框_借书编号->text());
    m_ui->按钮_借书->setEnabled(true);
    // Ready for the next scan, whatever came of this one.
    focus(where == CirculationFocus::CardNumberBox ? where : CirculationFocus::BookNumberBox);
}

void LendingPage::returnBook()
{
    m_ui->按钮_还书->setEnabled(false);
    const QModelIndexList selected =
        m_ui->超级列表框_显示借书情况->selectionModel()->selectedRows();
    // The row is in the order shown, as returnSelected expects; -1 means no row was chosen, which
    // Circulation refuses.
    const int row = selected.isEmpty() ? -1 : selected.constFirst().row();
    focus(m_circulation.returnSelected(m_ui->编辑框_借书证号_借书还书->text(), row));
    // A copy to put aside for a reservation must not go back on the shelf.
    if (!m_circulation.lastHoldNotice().isEmpty())
        m_context.dialogs.notify(m_circulation.lastHoldNotice(), kNoticeTitle);
    m_ui->按钮_还书->setEnabled(true);
}

void LendingPage::renewSelected()
{
    const QModelIndexList selected =
        m_ui->超级列表框_显示借书情况->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.constFirst().row();
    // With no row selected, Circulation falls back on the trimmed book box text, or the reader's
    // only loan.
    focus(m_circulation.renewSelected(m_ui->编辑框_借书证号_借书还书->text(), row,
                                      m_ui->编辑框_借书编号->text().trimmed()));
}

void LendingPage::reserveTitle()
{
    clearLog();
    const QString card = m_ui->编辑框_借书证号_借书还书->text();
    const ReservationOutcome outcome = Reservations(m_context.session.database(), m_context.clock)
                                           .reserve(card, m_ui->编辑框_借书编号->text());
    // A done reservation goes on the log line; any other result is shown in a box.
    if (outcome.result == ReservationResult::Done)
        showAvailability(outcome.message);
    else
        m_context.dialogs.notify(outcome.message, kNoticeTitle);
    focus(CirculationFocus::BookNumberBox);
}

void LendingPage::editRules()
{
    LendingRulesPage::edit(m_context.session.database(), m_context.dialogs, this);
    // The loan period may have changed every due date shown.
    if (!m_circulation.shownCardNumber().isEmpty())
        m_circulation.showReaderLoans(m_circulation.shownCardNumber());
}

void LendingPage::focus(CirculationFocus where)
{
    QLineEdit *box = nullptr;
    switch (where) {
    case CirculationFocus::BookNumberBox:
        box = m_ui->编辑框_借书编号;
        break;
    case CirculationFocus::CardNumberBox:
        box = m_ui->编辑框_借书证号_借书还书;
        break;
    // None leaves the focus where it is.
    case CirculationFocus::None:
        return;
    }
    box->setFocus();
    // A scan or typing replaces what the box held.
    box->selectAll();
}

void LendingPage::showAvailability(const QString &text)
{
    m_ui->透明标签_图书是否可借->setText(text);
    // repaint rather than update, so the line appears before the rest of the synchronous operation
    // runs.
    m_ui->透明标签_图书是否可借->repaint();
}

void LendingPage::showBorrower(const QString &text)
{
    m_ui->透明标签_借阅者->setText(text);
}

void LendingPage::clearLog()
{
    m_ui->透明标签_图书是否可借->clear();
    m_ui->透明标签_借阅者->clear();
}

// Rows are appended in the given order; a renewed loan gets its renewal count in full-width
// brackets after its days left, then each row is highlighted by the same index when overdue.
void fillLoanList(ProgressiveTable &list, const QList<LoanRow> &rows)
{
    list.clear();
    for (const LoanRow &row : rows)
        list.append({row.bookNumber, row.title, row.lendingDate, row.dueDate,
                     row.renewals > 0
                         ? row.daysLeft + u"（"_s + renewalsText(row.renewals) + u"）"_s
                         : row.daysLeft});
    list.finish();
    for (int i = 0; i < rows.size(); ++i)
        list.model().setHighlighted(i, isOverdue(rows[i]));
}

void LendingPage::showLoans(const QString &readerText, const QList<LoanRow> &rows)
{
    m_ui->透明标签_读者信息->setText(readerText);
    fillLoanList(*m_loans, rows);
    // The stamp is taken at each draw, so showEvent and refreshIfChanged compare against the loans
    // actually on screen.
    m_loansStamp = m_context.session.database().changeStamp();
}

} // namespace songtao
