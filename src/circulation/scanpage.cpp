/*
 * The scan-and-lend page. One line edit receives each barcode and hands it to a ScanDesk. What
 * comes back is shown as a result line, a coloured flash of the box, a sound from the current
 * ScanSignal and a new top row in the action log. The desk reports the current reader's loans back
 * through showLoans, which fills the loan table and records the database change stamp; showEvent
 * and refreshIfChanged compare that stamp to decide whether the loans must be read again. An idle
 * timer ends the current reader after a pause, as Esc does, and ending a reader closes the receipt
 * being gathered and issues it in the mode chosen in the combo box.
 */
#include "circulation/scanpage.h"

#include "circulation/lendingpage.h"
#include "circulation/lendingrules.h"
#include "circulation/lendingrulespage.h"
#include "circulation/receiptoutput.h"
#include "common/clock.h"
#include "session/pagecontext.h"
#include "session/schoolname.h"
#include "session/session.h"
#include "widgets/bells.h"
#include "widgets/columnfit.h"
#include "widgets/progressivetable.h"
#include "widgets/scanlistview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// How long the scan box keeps its flash colour before m_flashEnd clears its style sheet again.
constexpr int kFlashMs = 600;
// The banner text whenever no card is current: set at construction and again when showLoans
// receives an empty reader text.
const QString kNoReaderText = u"当前读者：无（请扫描借书证）"_s;

// The system bell, a count for each kind: once for a lending or a renewal,
// twice for a return, three times for a card, four slow ones for a return
// to put aside for a reservation, five quick ones for a refusal.
class BellSignal final : public ScanSignal
{
public:
    // Ignored rings nothing, though showResult returns before flash for an Ignored result, so such
    // a call does not arrive from this page.
    void sound(ScanKind kind) override
    {
        switch (kind) {
        case ScanKind::Lent:
        case ScanKind::Renewed:
            ringBells(1);
            break;
        case ScanKind::Returned:
            ringBells(2);
            break;
        case ScanKind::ReturnedHeld:
            ringBells(4, 300);
            break;
        case ScanKind::Reader:
            ringBells(3);
            break;
        case ScanKind::Refused:
        case ScanKind::Failed:
            ringBells(5, 90);
            break;
        case ScanKind::Ignored:
            break;
        }
    }
};

// The action column of the scan log. Ignored gives an empty string, but showResult drops Ignored
// results before any row is written.
QString actionText(ScanKind kind)
{
    switch (kind) {
    case ScanKind::Reader:
        return u"读者"_s;
    case ScanKind::Returned:
        return u"还书"_s;
    case ScanKind::ReturnedHeld:
        return u"还书·预约"_s;
    case ScanKind::Lent:
        return u"借书"_s;
    case ScanKind::Renewed:
        return u"续借"_s;
    case ScanKind::Refused:
        return u"拒绝"_s;
    case ScanKind::Failed:
        return u"失败"_s;
    case ScanKind::Ignored:
        break;
    }
    return {};
}

} // namespace

// Shared by the box flash and the reader banner, which takes the Reader colour while a card is
// current. Ignored has no colour and yields an empty string.
QString scanColour(ScanKind kind)
{
    switch (kind) {
    case ScanKind::Lent:
    case ScanKind::Renewed:
        return u"#b6f2b6"_s;
    case ScanKind::Returned:
        return u"#9cd0ff"_s;
    case ScanKind::ReturnedHeld:
        return u"#d9a6ff"_s;
    case ScanKind::Reader:
        return u"#ffe58a"_s;
    case ScanKind::Refused:
    case ScanKind::Failed:
        return u"#ff9c9c"_s;
    case ScanKind::Ignored:
        break;
    }
    return {};
}

// Members are built in declaration order and m_desk is declared last, so every widget and the
// receipt collector already exist when the desk is handed *this as its view.
ScanPage::ScanPage(PageContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_box(new QLineEdit(this)),
      m_result(new QLabel(this)),
      m_reader(new QLabel(this)),
      m_loanView(makeScanListView(this, u"列表_当前读者借阅"_s,
                                  u"图书编号,书名,借书日期,应还书日期,剩余天数"_s,
                                  u"80,300,120,120,80"_s)),
      m_actionView(makeScanListView(this, u"列表_扫码记录"_s, u"时间,操作,图书,读者,说明"_s,
                                    u"70,50,160,240,250"_s)),
      m_idle(new QTimer(this)),
      m_flashEnd(new QTimer(this)),
      m_signal(std::make_unique<BellSignal>()),
      m_receiptMode(new QComboBox(this)),
      m_desk(context.session.database(), context.clock, *this, context.dialogs)
{
    setWindowTitle(u"扫码借还"_s);
    setObjectName(u"ScanPage"_s);

    auto *prompt = new QLabel(u"扫描借书证或图书："_s, this);
    m_box->setObjectName(u"编辑框_扫码"_s);
    m_box->setMinimumHeight(36);
    // The box and the result line share one font, half as large again as the default, so a scan
    // and its outcome read at the same size.
    const QFont large = enlargedFont(m_box->font(), 1.5);
    m_box->setFont(large);
    auto *rules = new QPushButton(u"借阅规则… (F9)"_s, this);
    rules->setObjectName(u"按钮_借阅规则"_s);
    // Buttons never take focus, so a click does not pull the scanner's keystrokes out of the box.
    rules->setFocusPolicy(Qt::NoFocus);
    auto *renewButton = new QPushButton(u"续借 (F6)"_s, this);
    renewButton->setObjectName(u"按钮_续借"_s);
    renewButton->setFocusPolicy(Qt::NoFocus);
    m_result->setObjectName(u"标签_扫码结果"_s);
    m_result->setMinimumHeight(28);
    m_result->setFont(large);
    // The reader at the counter is read from a step away: large, bold, on
    // the card's colour while there is one.
    m_reader->setObjectName(u"标签_当前读者"_s);
    QFont banner = enlargedFont(m_reader->font(), 1.75);
    banner.setBold(true);
    m_reader->setFont(banner);
    m_reader->setMargin(4);
    m_reader->setText(kNoReaderText);

    // Off unless this desk chose otherwise: slips cost paper.
    m_receiptMode->setObjectName(u"组合框_凭条"_s);
    m_receiptMode->setFocusPolicy(Qt::NoFocus);
    m_receiptMode->addItems(receiptModeTexts());
    // The combo's index is cast straight to ReceiptMode here and in the handler below, so the
    // order of receiptModeTexts must match the enum's order.
    m_receiptMode->setCurrentIndex(int(savedReceiptMode()));
    m_receiptMode->setToolTip(u"每位读者借还结束（扫下一张借书证、Esc 或停顿）后打印借还凭条"_s);
    connect(m_receiptMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        const ReceiptMode mode = ReceiptMode(index);
        // A printer mode first needs a printer. If none is available or none is chosen, the combo
        // goes back to the saved mode with its signals blocked, so this handler does not run
        // again, and nothing is saved.
        if ((mode == ReceiptMode::Printer58 || mode == ReceiptMode::Printer80)
            && !chooseReceiptPrinter()) {
            const QSignalBlocker quiet(m_receiptMode);
            m_receiptMode->setCurrentIndex(int(savedReceiptMode()));
            m_box->setFocus();
            return;
        }
        saveReceiptMode(mode);
        // A transaction half gathered before the change is not printed.
        m_receipts.finish();
        m_box->setFocus();
    });

    auto *inputRow = new QHBoxLayout;
    inputRow->addWidget(prompt);
    inputRow->addWidget(m_box, 1);
    inputRow->addWidget(renewButton);
    inputRow->addWidget(m_receiptMode);
    inputRow->addWidget(rules);
    auto *layout = new QVBoxLayout(this);
    // The page lies under the tab control's headers, as every page does.
    layout->setContentsMargins(10, 40, 10, 6);
    layout->addLayout(inputRow);
    layout->addWidget(m_result);
    layout->addWidget(m_reader);
    layout->addWidget(m_loanView, 3);
    layout->addWidget(new QLabel(u"本次扫码记录（最新的在上）："_s, this));
    layout->addWidget(m_actionView, 4);

    // m_loans wraps the loan view and is refilled by showLoans each time the desk reports a
    // reader's loans.
    m_loans = std::make_unique<ProgressiveTable>(m_loanView);
    ProgressiveTable actions(m_actionView);
    m_actions = &actions.model();
    // A refusal's reason or a long title is read whole, never cut short.
    keepColumnsWhole(m_loanView);
    keepColumnsWhole(m_actionView);

    m_idle->setSingleShot(true);
    // The default rules give the starting pause, for example 60 seconds becoming 60000 ms.
    // readIdlePause replaces it with the stored rules whenever the page is shown.
    m_idle->setInterval(LendingRules().readerIdleSeconds * 1000);
    m_flashEnd->setSingleShot(true);
    m_flashEnd->setInterval(kFlashMs);
    connect(m_idle, &QTimer::timeout, this, &ScanPage::endReader);
    // Single-shot, so each new flash restarts the full kFlashMs before the box returns to its
    // default look.
    connect(m_flashEnd, &QTimer::timeout, m_box, [this] { m_box->setStyleSheet({}); });
    connect(m_box, &QLineEdit::returnPressed, this, &ScanPage::scan);
    connect(rules, &QPushButton::clicked, this, &ScanPage::editRules);
    auto *rulesKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    // The keys act only while this page or one of its children has focus, leaving F6 and F9 free
    // on other pages.
    rulesKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(rulesKey, &QShortcut::activated, this, &ScanPage::editRules);
    connect(renewButton, &QPushButton::clicked, this, &ScanPage::renew);
    auto *renewKey = new QShortcut(QKeySequence(Qt::Key_F6), this);
    renewKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(renewKey, &QShortcut::activated, this, &ScanPage::renew);
    // Lets eventFilter catch Esc before the line edit sees it.
    m_box->installEventFilter(this);
    keepFocusInScanBox(this, m_box);
    // Focusing the page focuses the box, so the scanner's input always lands there.
    setFocusProxy(m_box);
}

ScanPage::~ScanPage() = default;

void ScanPage::setReaderIdleMs(int milliseconds)
{
    m_idle->setInterval(milliseconds);
}

int ScanPage::readerIdleMs() const
{
    return m_idle->interval();
}

void ScanPage::readIdlePause()
{
    // Stored seconds become milliseconds, for example 90 becomes 90000.
    setReaderIdleMs(readLendingRules(m_context.session.database()).readerIdleSeconds * 1000);
}

void ScanPage::setSignal(std::unique_ptr<ScanSignal> signal)
{
    // A null signal silences scans; flash checks for it before sounding.
    m_signal = std::move(signal);
}

void ScanPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The library changed while another page was in front (a restore, a
    // clearing): the reader shown may hold other loans now, or be gone.
    if (!m_desk.currentCard().isEmpty()
        && m_loansStamp != m_context.session.database().changeStamp())
        endReader();
    // The rules may have been edited elsewhere while another page was in front.
    readIdlePause();
    m_box->setFocus();
    // Selecting the leftover text lets the next scan overwrite it rather than append to it.
    m_box->selectAll();
    // After the page is drawn: the first scan then finds the codes read.
    QTimer::singleShot(0, this, [this] { m_desk.prepare(); });
}

// Unlike showEvent, this keeps the reader and asks the desk to show the loans again; the answer
// comes back through showLoans, which refreshes the stamp. Without a current card, nothing is
// read.
void ScanPage::refreshIfChanged()
{
    if (!m_desk.currentCard().isEmpty()
        && m_loansStamp != m_context.session.database().changeStamp())
        m_desk.showCurrentLoans();
}

bool ScanPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only Esc in the box is taken: it ends the reader and empties the box, and returning true
    // keeps the line edit from handling the key. Every other event goes on as usual.
    if (watched == m_box && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        endReader();
        m_box->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScanPage::scan()
{
    // The box keeps the scanned code, selected, so it stays visible until the next scan replaces
    // it.
    const ScanResult result = m_desk.scan(m_box->text());
    m_box->selectAll();
    showResult(result);
}

void ScanPage::showResult(const ScanResult &result)
{
    // An Ignored result touches nothing: no receipt, timer, result text, log row, flash or sound.
    if (result.kind == ScanKind::Ignored)
        return;
    // Results are gathered only while a receipt mode is on. add hands back a finished receipt when
    // this result closes the previous transaction, for example the next card, and that receipt is
    // issued at once.
    if (m_receiptMode->currentIndex() != int(ReceiptMode::Off))
        if (std::optional<Receipt> ended = m_receipts.add(result))
            issue(std::move(*ended));
    // Returns without a card end with the pause too, so that their slip
    // comes while the pupil is still at the counter.
    if (m_desk.currentCard().isEmpty() && !m_receipts.isOpen())
        m_idle->stop();
    else
        m_idle->start();
    m_result->setText(result.message);
    // The text colour follows only whether the result succeeded, not its kind.
    m_result->setStyleSheet(result.succeeded() ? u"color: #006400;"_s : u"color: #b00000;"_s);
    // The log row holds the time, the action, the book (number and title when known, else the raw
    // code), the reader (name with the card number in full-width parentheses, else the card number
    // alone) and the message. Prepending keeps the newest row on top.
    m_actions->prependRow(
        {m_context.clock.now().time().toString(u"HH:mm:ss"_s), actionText(result.kind),
         result.bookNumber.isEmpty() ? result.code : result.bookNumber + u' ' + result.title,
         result.readerName.isEmpty() ? result.cardNumber
                                     : result.readerName + u'（' + result.cardNumber + u'）',
         result.message});
    // Row 0 is the row just prepended; failed results are marked there.
    m_actions->setHighlighted(0, !result.succeeded());
    flash(result.kind);
}

void ScanPage::renew()
{
    const QModelIndexList selected = m_loanView->selectionModel()->selectedRows();
    // The first selected loan row is passed, or -1 when nothing is selected, which the declaration
    // describes as the reader's only loan.
    showResult(m_desk.renew(selected.isEmpty() ? -1 : selected.constFirst().row()));
    // A button click may have moved focus, so it is put back in the box for the next scan.
    m_box->setFocus();
}

void ScanPage::flash(ScanKind kind)
{
    m_box->setStyleSheet(u"QLineEdit { background: "_s + scanColour(kind) + u"; }"_s);
    m_flashEnd->start();
    if (m_signal)
        m_signal->sound(kind);
}

bool ScanPage::chooseReceiptPrinter()
{
    // With no printer at all, the librarian is told that slips can go to PDF, and false makes the
    // combo revert.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty()) {
        m_context.dialogs.notify(u"这台电脑没有可用的打印机；凭条可以存为 PDF。"_s,
                                 u"凭条打印机"_s);
        return false;
    }
    const QString saved = savedReceiptPrinter();
    const std::optional<QString> chosen = askReceiptPrinter(
        m_context.dialogs, printers, saved.isEmpty() ? QPrinterInfo::defaultPrinterName() : saved);
    if (!chosen)
        return false;
    // A printer is saved only after one is actually chosen.
    saveReceiptPrinter(*chosen);
    return true;
}

void ScanPage::issue(Receipt receipt)
{
    // School name and print time are filled when the slip is issued, not when its scans were
    // gathered.
    receipt.schoolName = readSchoolName(m_context.session.database());
    receipt.printedAt = m_context.clock.now();
    // The mode is read from the combo at issue time; the data folder's receipt subfolder is passed
    // along with it.
    const QString failure = issueReceipt(receipt, ReceiptMode(m_receiptMode->currentIndex()),
                                         QDir(m_context.session.dataFolder()).filePath(u"凭条"_s));
    // An empty text means the slip went out. Otherwise the failure replaces the scan message in
    // red.
    if (!failure.isEmpty()) {
        m_result->setText(failure);
        m_result->setStyleSheet(u"color: #b00000;"_s);
    }
}

// Reached from Esc, the idle timer and showEvent. The open receipt is finished even when no card
// is current, which covers returns made without a card.
void ScanPage::endReader()
{
    m_idle->stop();
    std::optional<Receipt> ended = m_receipts.finish();
    if (!m_desk.currentCard().isEmpty()) {
        m_desk.endReader();
        m_result->setText(u"已结束当前读者"_s);
        m_result->setStyleSheet({});
    }
    // Issued after the desk has ended the reader, so a failure text from issue overwrites the
    // message just set.
    if (ended)
        issue(std::move(*ended));
}

void ScanPage::editRules()
{
    // After the dialog, the pause is read again. The current card is scanned once more so the desk
    // shows the loans under the new rules; that result is not shown, logged, flashed or sounded.
    LendingRulesPage::edit(m_context.session.database(), m_context.dialogs, this);
    readIdlePause();
    if (!m_desk.currentCard().isEmpty())
        m_desk.scan(m_desk.currentCard());
    m_box->setFocus();
}

void ScanPage::showLoans(const QString &readerText, const QList<LoanRow> &rows)
{
    // An empty reader text means no reader is current: the banner falls back to its default text
    // and style.
    if (readerText.isEmpty()) {
        m_reader->setText(kNoReaderText);
        m_reader->setStyleSheet({});
    } else {
        m_reader->setText(u"当前读者  "_s + readerText);
        m_reader->setStyleSheet(u"QLabel { background: "_s + scanColour(ScanKind::Reader)
                                + u"; }"_s);
    }
    fillLoanList(*m_loans, rows);
    // Taken after filling, so any later change to the library makes the stamps differ for
    // showEvent and refreshIfChanged.
    m_loansStamp = m_context.session.database().changeStamp();
}

} // namespace songtao
