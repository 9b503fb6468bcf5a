/*
 * Runs a stocktake from one page: it starts one for the whole library or for chosen shelves, and
 * takes codes from a scan box that keeps the focus. Each scan is answered with a message, a colour
 * flash and bells; the librarian can then finish, abandon, export or print the report. The
 * stocktake itself lives in m_stocktaking, while m_shownReport holds the report last read by
 * showReport, which export, print and finish read after calling it. m_shownStamp records the
 * database's change stamp at that read, so showing the page again reloads only when something
 * changed, and a scan re-reads the report only after a pause.
 */
#include "stocktake/stocktakepage.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "stocktake/reportexport.h"
#include "transfer/exportmessages.h"
#include "widgets/bells.h"
#include "widgets/columnfit.h"
#include "widgets/progressivetable.h"
#include "widgets/scanlistview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// How long the scan box keeps the colour of the last result before going plain again.
constexpr int kFlashMs = 600;
// The report is read again once the scanning pauses: over a large library
// reading it after every scan would slow the scanner down.
constexpr int kReportAfterPauseMs = 1500;

// Each kind its colour: green on the shelf, and four others that a glance
// tells apart.
QString kindColour(StockScanKind kind)
{
    switch (kind) {
    case StockScanKind::Found:
        return u"#b6f2b6"_s;
    case StockScanKind::Twice:
        return u"#ffe58a"_s;
    case StockScanKind::Unknown:
        return u"#ff9c9c"_s;
    case StockScanKind::OtherShelf:
        return u"#ffc48a"_s;
    case StockScanKind::LentFound:
        return u"#9cd0ff"_s;
    }
    // Reached only for a value outside the listed kinds; the box then gets an empty colour.
    return {};
}

// The system bell, a different count for each kind: once on the shelf,
// twice for a repeat, three times for another shelf, four for a book lent,
// five quick ones for a code that is no book.
class BellSignal final : public StocktakeSignal
{
public:
    void sound(StockScanKind kind) override
    {
        int times = 1;
        int gap = 150;
        // The kinds differ by count alone, except a code that is no book, whose bells also come
        // closer together.
        switch (kind) {
        case StockScanKind::Found:
            times = 1;
            break;
        case StockScanKind::Twice:
            times = 2;
            break;
        case StockScanKind::OtherShelf:
            times = 3;
            break;
        case StockScanKind::LentFound:
            times = 4;
            break;
        case StockScanKind::Unknown:
            times = 5;
            gap = 90;
            break;
        }
        ringBells(times, gap);
    }
};

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *pushButton = new QPushButton(text, parent);
    pushButton->setObjectName(name);
    // Clicking a button leaves the focus in the scan box, so the next scan still lands there.
    pushButton->setFocusPolicy(Qt::NoFocus);
    return pushButton;
}

// With 120 expected, 100 found and 130 scans, the text begins "应在架 120 册，已找到 100 册，扫描 130 次；" and
// goes on with each report kind and its count.
QString countsText(const StocktakeReport &report)
{
    QStringList counts;
    for (int kind = 0; kind < kReportKindCount; ++kind)
        counts << reportKindText(ReportKind(kind)) + u' '
                + QString::number(report.count(ReportKind(kind)));
    return u"应在架 "_s + QString::number(report.expected) + u" 册，已找到 "_s
        + QString::number(report.found) + u" 册，扫描 "_s + QString::number(report.scans)
        + u" 次；"_s + counts.join(u"，"_s);
}

} // namespace

StocktakePage::StocktakePage(PageContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_stocktaking(context.session.database(), context.clock),
      m_state(new QLabel(this)),
      m_box(new QLineEdit(this)),
      m_result(new QLabel(this)),
      m_counts(new QLabel(this)),
      m_scanView(makeScanListView(this, u"列表_盘点扫描"_s, u"时间,结果,扫描码,书名,书架名称"_s,
                                  u"70,90,120,260,120"_s)),
      m_reportView(makeScanListView(this, u"列表_盘点报告"_s, u"类别,图书编号,书名,书架名称"_s,
                                    u"90,120,300,120"_s)),
      m_reportCounts(new QLabel(this)),
      m_start(button(this, u"按钮_开始盘点"_s, u"开始盘点… (F6)"_s)),
      m_finish(button(this, u"按钮_结束盘点"_s, u"结束盘点… (F11)"_s)),
      m_abandon(button(this, u"按钮_放弃盘点"_s, u"放弃盘点… (F12)"_s)),
      m_export(button(this, u"按钮_导出报告"_s, u"导出报告… (F7)"_s)),
      m_print(button(this, u"按钮_打印报告"_s, u"打印报告… (F8)"_s)),
      m_flashEnd(new QTimer(this)),
      m_reportAfterPause(new QTimer(this)),
      m_signal(std::make_unique<BellSignal>())
{
    setWindowTitle(u"盘点"_s);
    setObjectName(u"StocktakePage"_s);

    m_state->setObjectName(u"标签_盘点状态"_s);
    // Refresh is kept only locally and is never disabled by showState, so the report can be read
    // with or without an open stocktake.
    auto *refresh = button(this, u"按钮_刷新报告"_s, u"刷新报告 (F5)"_s);
    m_state->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {m_start, refresh, m_export, m_print, m_finish, m_abandon})
        buttons->addWidget(each);
    buttons->addStretch(1);

    auto *prompt = new QLabel(u"扫描图书编号或条形码："_s, this);
    m_box->setObjectName(u"编辑框_盘点扫描"_s);
    m_box->setMinimumHeight(36);
    // The same larger font is used for the box, the result and the progress line.
    const QFont large = enlargedFont(m_box->font(), 1.5);
    m_box->setFont(large);
    auto *inputRow = new QHBoxLayout;
    inputRow->addWidget(prompt);
    inputRow->addWidget(m_box, 1);
    m_result->setObjectName(u"标签_扫描结果"_s);
    m_result->setMinimumHeight(28);
    m_result->setFont(large);
    m_counts->setObjectName(u"标签_盘点进度"_s);
    m_counts->setFont(large);
    m_reportCounts->setObjectName(u"标签_报告统计"_s);
    m_reportCounts->setWordWrap(true);

    auto *lists = new QHBoxLayout;
    auto *scansColumn = new QVBoxLayout;
    scansColumn->addWidget(new QLabel(u"本次扫描（最新的在上）："_s, this));
    scansColumn->addWidget(m_scanView);
    auto *reportColumn = new QVBoxLayout;
    reportColumn->addWidget(new QLabel(u"盘点报告（在架且已扫描的图书不列出）："_s, this));
    reportColumn->addWidget(m_reportView);
    reportColumn->addWidget(m_reportCounts);
    lists->addLayout(scansColumn, 1);
    lists->addLayout(reportColumn, 1);

    auto *layout = new QVBoxLayout(this);
    // The page lies under the tab control's headers, as every page does.
    layout->setContentsMargins(10, 40, 10, 6);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    layout->addLayout(inputRow);
    layout->addWidget(m_result);
    layout->addWidget(m_counts);
    layout->addLayout(lists, 1);

    // Only the models are kept: scans are prepended and report rows appended through them later.
    m_scans = &ProgressiveTable(m_scanView).model();
    keepColumnsWhole(m_scanView);
    m_report = &ProgressiveTable(m_reportView).model();

    m_flashEnd->setSingleShot(true);
    m_flashEnd->setInterval(kFlashMs);
    // Clearing the style sheet ends the colour that flash() set.
    connect(m_flashEnd, &QTimer::timeout, m_box, [this] { m_box->setStyleSheet({}); });
    // Single-shot and restarted by every scan, so the report is read once the scanning stops:
    // scans at 0, 1000 and 2000 ms lead to one read at 3500 ms.
    m_reportAfterPause->setSingleShot(true);
    m_reportAfterPause->setInterval(kReportAfterPauseMs);
    connect(m_reportAfterPause, &QTimer::timeout, this, &StocktakePage::showReport);
    // A scan ends with Enter in the box.
    connect(m_box, &QLineEdit::returnPressed, this, &StocktakePage::scan);
    connect(m_start, &QPushButton::clicked, this, &StocktakePage::chooseAndStart);
    connect(refresh, &QPushButton::clicked, this, &StocktakePage::showReport);
    connect(m_export, &QPushButton::clicked, this, &StocktakePage::exportReport);
    connect(m_print, &QPushButton::clicked, this, &StocktakePage::printReport);
    connect(m_finish, &QPushButton::clicked, this, &StocktakePage::finishStocktake);
    connect(m_abandon, &QPushButton::clicked, this, &StocktakePage::abandonStocktake);
    // The box keeps the focus, so the buttons answer to keys of their own.
    const auto key = [this](Qt::Key code, QPushButton *target) {
        // The keys act while the focus is anywhere in the page, not only on the box.
        auto *shortcut = new QShortcut(QKeySequence(code), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, target, [target] {
            // A key presses its button only while the button is enabled, so the keys follow the
            // enabling set by showState.
            if (target->isEnabled())
                target->click();
        });
    };
    key(Qt::Key_F5, refresh);
    key(Qt::Key_F6, m_start);
    key(Qt::Key_F7, m_export);
    key(Qt::Key_F8, m_print);
    key(Qt::Key_F11, m_finish);
    key(Qt::Key_F12, m_abandon);
    keepFocusInScanBox(this, m_box);
    // Focus given to the page goes to the scan box.
    setFocusProxy(m_box);
}

StocktakePage::~StocktakePage() = default;

// A null signal silences the bells; flash() still colours the box.
void StocktakePage::setSignal(std::unique_ptr<StocktakeSignal> signal)
{
    m_signal = std::move(signal);
}

void StocktakePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loans and books may have changed on other pages since last shown.
    if (m_shownStamp != m_context.session.database().changeStamp())
        showReport();
    // The old text stays but is selected, so the next scan replaces it.
    m_box->setFocus();
    m_box->selectAll();
}

void StocktakePage::showState()
{
    const std::optional<StocktakeRecord> &record = m_stocktaking.current();
    const bool open = record.has_value();
    if (open) {
        // An empty shelf list means the whole library, which is what chooseAndStart passes for
        // 全部图书.
        m_state->setText(u"正在盘点："_s
                         + (record->shelves.isEmpty() ? u"全部图书"_s
                                                      : u"书架 "_s + record->shelves.join(u"、"_s))
                         + u"（"_s + record->startedAt + u" 开始）"_s);
        m_counts->setText(u"已找到 "_s + QString::number(m_stocktaking.foundCount())
                          + u" / 应在架 "_s + QString::number(m_stocktaking.expectedCount())
                          + u" 册，扫描 "_s + QString::number(m_stocktaking.scanCount())
                          + u" 次"_s);
    } else {
        m_state->setText(u"没有正在进行的盘点"_s);
        m_counts->clear();
    }
    // Start is offered only while no stocktake is open; finish, abandon, export and print only
    // while one is.
    m_start->setEnabled(!open);
    for (QPushButton *each : {m_finish, m_abandon, m_export, m_print})
        each->setEnabled(open);
}

void StocktakePage::showReport()
{
    // A refresh still waiting for a pause would only repeat this read.
    m_reportAfterPause->stop();
    m_stocktaking.refresh();
    m_shownReport = m_stocktaking.report();
    m_report->clear();
    // Without a report, the list stays empty and the counts are cleared.
    if (m_shownReport) {
        QList<QStringList> rows;
        rows.reserve(m_shownReport->lines.size());
        for (const ReportLine &line : m_shownReport->lines)
            rows << QStringList{reportKindText(line.kind), line.bookNumber, line.title, line.shelf};
        m_report->appendRows(rows);
        m_reportCounts->setText(countsText(*m_shownReport));
    } else {
        m_reportCounts->clear();
    }
    // The stamp is taken after the read, so showEvent reloads only for later changes.
    m_shownStamp = m_context.session.database().changeStamp();
    showState();
}

void StocktakePage::scan()
{
    ScanOutcome outcome;
    const StocktakeOutcome result = m_stocktaking.scan(m_box->text(), outcome);
    // Selecting right away lets the next scan overwrite this code, whatever the outcome.
    m_box->selectAll();
    if (result != StocktakeOutcome::Done) {
        // Without a code, the result line is left as it was; otherwise the message is shown in
        // red, and with no stocktake open it asks for F6 first.
        if (!outcome.code.isEmpty()) {
            m_result->setText(m_stocktaking.isOpen() ? m_stocktaking.lastMessage()
                                                     : u"没有正在进行的盘点，请先开始盘点（F6）"_s);
            m_result->setStyleSheet(u"color: #b00000;"_s);
        }
        // Only a failure also opens a warning dialog.
        if (result == StocktakeOutcome::Failed)
            m_context.dialogs.notify(m_stocktaking.lastMessage(), kWarningTitle);
        return;
    }
    m_result->setText(outcome.message);
    m_result->setStyleSheet(outcome.kind == StockScanKind::Found ? u"color: #006400;"_s
                                                                 : u"color: #b00000;"_s);
    // Newest first: the row goes on top with the clock's time, and anything but a book found on
    // its own shelf is highlighted.
    m_scans->prependRow({m_context.clock.now().time().toString(u"HH:mm:ss"_s),
                         stockScanKindText(outcome.kind), outcome.code, outcome.title,
                         outcome.shelf});
    m_scans->setHighlighted(0, outcome.kind != StockScanKind::Found);
    // The scan itself moved the stamp; taking it now keeps showEvent from reloading for it, while
    // the report waits for the pause.
    m_shownStamp = m_context.session.database().changeStamp();
    showState();
    flash(outcome.kind);
    m_reportAfterPause->start();
}

void StocktakePage::flash(StockScanKind kind)
{
    m_box->setStyleSheet(u"QLineEdit { background: "_s + kindColour(kind) + u"; }"_s);
    // Restarting the timer lets a quick next scan keep its own colour for the full time.
    m_flashEnd->start();
    if (m_signal)
        m_signal->sound(kind);
}

void StocktakePage::chooseAndStart()
{
    const QStringList shelves = m_stocktaking.shelfNames();
    QDialog dialog(this);
    dialog.setWindowTitle(u"开始盘点"_s);
    auto *whole = new QCheckBox(u"全部图书"_s, &dialog);
    whole->setChecked(true);
    auto *list = new QListWidget(&dialog);
    for (const QString &shelf : shelves) {
        // A book with no shelf is listed under a placeholder, but its item carries the empty name
        // in UserRole, and that name is what is passed on.
        auto *item = new QListWidgetItem(shelf.isEmpty() ? u"（未填书架）"_s : shelf, list);
        item->setData(Qt::UserRole, shelf);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The list stays off while the whole library is ticked, which is the default.
    list->setEnabled(false);
    connect(whole, &QCheckBox::toggled, list, [list](bool on) { list->setEnabled(!on); });
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(whole);
    layout->addWidget(new QLabel(u"或选择要盘点的书架："_s, &dialog));
    layout->addWidget(list);
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    // An empty chosen list means the whole library; with the box unticked, at least one shelf must
    // be ticked, or nothing starts.
    if (!whole->isChecked()) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                chosen << list->item(i)->data(Qt::UserRole).toString();
        if (chosen.isEmpty()) {
            m_context.dialogs.notify(u"请选择要盘点的书架"_s, kNoticeTitle);
            return;
        }
    }
    startStocktake(chosen);
}

void StocktakePage::startStocktake(const QStringList &shelves)
{
    const StocktakeOutcome outcome = m_stocktaking.start(shelves);
    // Any outcome other than Done is reported, as a warning only for Failed; the scan list is
    // cleared and the report re-read either way.
    if (outcome != StocktakeOutcome::Done)
        m_context.dialogs.notify(m_stocktaking.lastMessage(),
                                 outcome == StocktakeOutcome::Failed ? kWarningTitle
                                                                     : kNoticeTitle);
    m_scans->clear();
    m_result->setText(outcome == StocktakeOutcome::Done ? m_stocktaking.lastMessage() : QString());
    m_result->setStyleSheet({});
    showReport();
    m_box->setFocus();
}

void StocktakePage::finishStocktake()
{
    // Another desk may have ended the stocktake, and then there is only the report to show.
    m_stocktaking.refresh();
    if (!m_stocktaking.isOpen())
        return showReport();
    const std::optional<QList<FoundLoan>> loans = m_stocktaking.foundLoans();
    // A failure to read the loans stops everything before any question is asked.
    if (!loans) {
        m_context.dialogs.notify(m_stocktaking.lastMessage(), kWarningTitle);
        return;
    }
    // Read again so that the missing count and the question match the report on screen.
    showReport();
    if (!m_shownReport)
        return;
    // Nothing changes before the librarian agrees to finish: the returns and
    // the lost books are asked about only then.
    const int missing = m_shownReport->count(ReportKind::Missing);
    QString question = u"结束本次盘点？结束后不能再扫描。"_s;
    if (!loans->isEmpty())
        question +=
            u"\n记录为借出却在书架上找到 %1 册：接着询问是否办理归还。"_s.arg(loans->size());
    if (missing > 0)
        question += u"\n未找到 %1 册：接着询问是否登记为丢失。"_s.arg(missing);
    // Declining here leaves the stocktake open and unchanged.
    if (!m_context.dialogs.confirm(question, kNoticeTitle))
        return;
    if (!loans->isEmpty()) {
        QString text = u"以下图书记录为借出，但在书架上找到：\n"_s;
        for (const FoundLoan &loan : *loans)
            text += loan.bookNumber + u" 《"_s + loan.title + u"》  借书证号 "_s + loan.cardNumber
                + (loan.readerName.isEmpty() ? QString() : u' ' + loan.readerName) + u'\n';
        text += u"\n是否为这些读者办理归还？"_s;
        if (m_context.dialogs.confirm(text, kNoticeTitle)) {
            QList<FoundLoan> returned;
            const StocktakeOutcome outcome = m_stocktaking.returnFoundLoans(returned);
            // A failed return stops here without finishing the stocktake.
            if (outcome != StocktakeOutcome::Done) {
                m_context.dialogs.notify(m_stocktaking.lastMessage(), kWarningTitle);
                return showReport();
            }
        }
    }
    bool markLost = false;
    // Lost books are asked about only when some are missing; otherwise the finish marks none.
    if (missing > 0)
        markLost = m_context.dialogs.confirm(u"有 "_s + QString::number(missing)
                                                 + u" 册图书未找到。是否把它们登记为丢失？"_s,
                                             kNoticeTitle);
    int marked = 0;
    const StocktakeOutcome outcome = m_stocktaking.finish(markLost, marked);
    m_context.dialogs.notify(m_stocktaking.lastMessage(),
                             outcome == StocktakeOutcome::Done ? kNoticeTitle : kWarningTitle);
    // The result line keeps the message only on success.
    m_result->setText(outcome == StocktakeOutcome::Done ? m_stocktaking.lastMessage() : QString());
    m_result->setStyleSheet({});
    showReport();
}

void StocktakePage::abandonStocktake()
{
    // Nothing happens when no stocktake is open or the librarian declines.
    if (!m_stocktaking.isOpen()
        || !m_context.dialogs.confirm(u"放弃本次盘点？已扫描的记录不再计入，不会登记任何丢失。"_s,
                                      kNoticeTitle))
        return;
    if (m_stocktaking.abandon() != StocktakeOutcome::Done)
        m_context.dialogs.notify(m_stocktaking.lastMessage(), kWarningTitle);
    // The message is shown even after a failure, and the scan list is cleared either way.
    m_result->setText(m_stocktaking.lastMessage());
    m_result->setStyleSheet({});
    m_scans->clear();
    showReport();
}

void StocktakePage::exportReport()
{
    // Read again so the file holds the report as it stands now; without a report there is nothing
    // to export.
    showReport();
    if (!m_shownReport)
        return;
    // The suggested name is dated and ends in xls, so the file is in the Excel 97-2003 format
    // unless the librarian gives an .xlsx name.
    const QString path =
        chooseFileOf(m_context.dialogs, FileKind::Stocktake, FileChoiceMode::Save,
                     m_context.session.dataFolder(),
                     datedFileName(u"盘点报告"_s, m_context.clock.now().date(), u"xls"_s));
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return;
    const ExportResult result = exportStocktakeReport(*m_shownReport, path);
    // Too many rows for xls gets the shared export message; any other failure names the file.
    if (result == ExportResult::Exported)
        m_context.dialogs.notify(u"盘点报告已导出到："_s + path, kNoticeTitle);
    else if (result == ExportResult::TooManyRowsForXls)
        showExportFailure(result, m_context.dialogs);
    else
        m_context.dialogs.notify(u"无法写入文件："_s + path, kWarningTitle);
}

QString StocktakePage::reportHtml() const
{
    // Every text is escaped, so a title containing < or & prints as written.
    const auto escaped = [](const QString &text) {
        return text.toHtmlEscaped();
    };
    QString html = u"<h2>盘点报告</h2><p>"_s + escaped(m_state->text()) + u"<br>打印时间："_s
        + m_context.clock.now().toString(u"yyyy-MM-dd HH:mm"_s) + u"</p>"_s;
    // The heading and the state line are printed even without a report.
    if (!m_shownReport)
        return html + u"<p>没有正在进行的盘点</p>"_s;
    html += u"<p>"_s + escaped(countsText(*m_shownReport)) + u"</p>"_s;
    html += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>"_s;
    // These are the same headings, in the same order, as in the exported workbook.
    for (const QString &heading : stocktakeReportHeadings())
        html += u"<th>"_s + escaped(heading) + u"</th>"_s;
    html += u"</tr>"_s;
    for (const ReportLine &line : m_shownReport->lines)
        html += u"<tr><td>"_s + escaped(reportKindText(line.kind)) + u"</td><td>"_s
            + escaped(line.bookNumber) + u"</td><td>"_s + escaped(line.title) + u"</td><td>"_s
            + escaped(line.shelf) + u"</td></tr>"_s;
    return html + u"</table>"_s;
}

void StocktakePage::printReport()
{
    // Read again so the state line and the printed report are current.
    showReport();
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(u"打印盘点报告"_s);
    // The HTML is built once and copied into the handler, which the preview may call again, as on
    // a change of page settings; each call lays the text out anew on the target printer.
    const QString html = reportHtml();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [html](QPrinter *target) {
        QTextDocument document;
        document.setHtml(html);
        document.print(target);
    });
    preview.exec();
}

} // namespace songtao
