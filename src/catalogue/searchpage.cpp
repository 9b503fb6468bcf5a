/*
 * Drives the book search page. The search button and the paging buttons go to m_search, which is
 * handed this page, while typing in title mode runs m_search's title search and shows its hits at
 * once with a page position taken from the scroll bar. m_resultsStamp keeps the database's change
 * stamp from when a list was filled, and m_showingTyped records which of the two filled it.
 * Showing the page again reruns that same kind of search when the stamp has moved. Context actions
 * on the list print labels, export MARC records or reserve a book from the rows found.
 */
#include "catalogue/searchpage.h"

#include "catalogue/bookdetailspage.h"
#include "catalogue/bookresultsmodel.h"
#include "catalogue/titleoptions.h"
#include "circulation/reserveprompt.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "common/numbertext.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "transfer/marcexport.h"
#include "ui_searchpage.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {
// Model column read for the book number by the selection, the labels, the export and the
// reservation; the form's column headings must keep it in this place.
constexpr int kBookNumberColumn = 3;
constexpr qint64 kRedrawIntervalMs = 30;
} // namespace

SearchPage::SearchPage(PageContext &context, QWidget *parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::SearchPage>()),
      m_acrossScripts(new QCheckBox(u"繁简通查"_s)),
      m_initials(new QCheckBox(u"拼音首字母"_s)),
      m_context(context),
      m_search(context.session.database(), context.clock, context.dialogs)
{
    m_ui->setupUi(this);
    applyFormSettings(this);
    QTableView *view = m_ui->超级列表框_显示图书搜索结果;
    // Headings and widths come from comma-separated dynamic properties of the view in the form
    // file; width i applies to column i.
    m_results = new BookResultsModel(
        view->property("columnHeadings").toString().split(u',', Qt::SkipEmptyParts), view);
    view->setModel(m_results);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    const QStringList widths =
        view->property("columnWidths").toString().split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < widths.size(); ++i)
        view->setColumnWidth(i, widths[i].toInt());
    // Sorted only by a click on a heading; until then rows stay in the order found.
    view->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    view->setSortingEnabled(true);

    // The form has no free place for the options: they sit at the right end
    // of the status line, whose texts are short and start at its left.
    m_acrossScripts->setObjectName(u"选择框_繁简通查"_s);
    m_initials->setObjectName(u"选择框_拼音首字母"_s);
    m_acrossScripts->setToolTip(u"简体字与繁体字互相查找，如“东坡”可找到“東坡詞選”"_s);
    m_initials->setToolTip(u"输入书名的拼音首字母查找，如“hlm”可找到“红楼梦”"_s);
    const QRect status = m_ui->透明标签_显示图书搜索结果->geometry();
    // Parented in their order on the line, which is the order Tab takes.
    m_acrossScripts->setParent(this);
    m_initials->setParent(this);
    // Both boxes are placed from the status label's geometry: the initials box 4 pixels in from
    // its right edge and centred on its height, the other 12 pixels to its left. adjustSize runs
    // first so each width is known before moving.
    m_initials->adjustSize();
    m_acrossScripts->adjustSize();
    m_initials->move(status.right() - m_initials->width() - 4,
                     status.top() + (status.height() - m_initials->height()) / 2);
    m_acrossScripts->move(m_initials->x() - m_acrossScripts->width() - 12, m_initials->y());
    connect(m_acrossScripts, &QCheckBox::toggled, this, &SearchPage::optionsChanged);
    connect(m_initials, &QCheckBox::toggled, this, &SearchPage::optionsChanged);

    connect(m_ui->按钮_搜索图书, &QPushButton::clicked, this, &SearchPage::search);
    connect(m_ui->编辑框_要搜索的书名, &QLineEdit::textEdited, this, &SearchPage::typed);
    connect(m_ui->按钮_上页, &QPushButton::clicked, this,
            [this] { m_search.previousPage(kind(), *this); });
    connect(m_ui->按钮_下页, &QPushButton::clicked, this,
            [this] { m_search.nextPage(kind(), *this); });
    connect(m_ui->组合框1, &QComboBox::currentIndexChanged, this, &SearchPage::kindChanged);
    connect(m_ui->按钮_复制图书编号, &QPushButton::clicked, this, &SearchPage::copyBookNumber);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_ui->编辑框_选中的图书编号->setText(
                        m_results->text(current.row(), kBookNumberColumn));
            });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SearchPage::showPagePosition);
    // Labels for what the search found, without copying numbers by hand.
    auto *labels = new QAction(u"打印条码标签…"_s, view);
    labels->setObjectName(u"动作_打印条码标签"_s);
    labels->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    labels->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(labels);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(labels, &QAction::triggered, this, [this] {
        const QStringList numbers = bookNumbersForLabels();
        if (!numbers.isEmpty())
            Q_EMIT labelsRequested(numbers);
    });
    // The books found, for a library system or a union catalogue.
    auto *marc = new QAction(u"导出为MARC记录…"_s, view);
    marc->setObjectName(u"动作_导出MARC记录"_s);
    view->addAction(marc);
    connect(marc, &QAction::triggered, this, &SearchPage::exportMarcOfResults);
    // A pupil asking for a book that is out reserves it from here; the card
    // is asked for, as no reader is chosen on this page.
    auto *reserve = new QAction(u"预约…"_s, view);
    reserve->setObjectName(u"动作_预约"_s);
    view->addAction(reserve);
    connect(reserve, &QAction::triggered, this, &SearchPage::reserveCurrent);
    // A double-click activates the row too: listening to both opened two
    // windows. Enter activates it as well.
    connect(view, &QTableView::activated, this, &SearchPage::showDetails);

    QList<GrowthRule> rules = {
        {u"编辑框_要搜索的书名"_s, Growth::Stretch, Growth::Stay},
        {u"超级列表框_显示图书搜索结果"_s, Growth::Stretch, Growth::Stretch},
        {u"透明标签_显示图书搜索结果"_s, Growth::Stretch, Growth::Follow},
        {m_acrossScripts->objectName(), Growth::Follow, Growth::Follow},
        {m_initials->objectName(), Growth::Follow, Growth::Follow},
    };
    for (const QString &name :
         {u"按钮_搜索图书"_s, u"透明标签11"_s, u"编辑框_每页行数"_s, u"按钮_上页"_s, u"按钮_下页"_s,
          u"编辑框_选中的图书编号"_s, u"按钮_复制图书编号"_s})
        rules.append({name, Growth::Follow, Growth::Stay});
    growWithForm(this, rules);
}

SearchPage::~SearchPage() = default;

void SearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The library changed while another page was in front (a restore, a
    // clearing, an import): the results are looked up again.
    refreshIfChanged();
    // Read on the first visit: the library is opened after the pages are made.
    if (m_optionsRead)
        return;
    m_optionsRead = true;
    const TitleOptions options = readTitleOptions(m_context.session.database());
    // The blockers keep setChecked from firing optionsChanged, which would write the options just
    // read back to the database and rerun the search.
    const QSignalBlocker blockAcross(m_acrossScripts);
    const QSignalBlocker blockInitials(m_initials);
    m_acrossScripts->setChecked(options.acrossScripts);
    m_initials->setChecked(options.initials);
    m_search.setTitleOptions(options);
}

void SearchPage::refreshIfChanged()
{
    // A negative stamp means nothing is shown, so there is nothing to refresh. An equal stamp
    // means the library has not changed since the list was filled.
    if (m_resultsStamp < 0 || m_resultsStamp == m_context.session.database().changeStamp())
        return;
    // The list is rebuilt the way it was made: from the typed text, or by a full search with the
    // box's current text.
    if (m_showingTyped)
        typed(m_ui->编辑框_要搜索的书名->text());
    else
        search();
}

void SearchPage::optionsChanged()
{
    const TitleOptions options{m_acrossScripts->isChecked(), m_initials->isChecked()};
    m_search.setTitleOptions(options);
    // A preference that cannot be stored still applies until the program ends.
    saveTitleOptions(m_context.session.database(), options);
    const QString text = m_ui->编辑框_要搜索的书名->text();
    if (kind() == SearchKind::Title && !text.isEmpty())
        typed(text);
}

void SearchPage::startBrowsing()
{
    m_search.setRowsPerPage(textToInt(m_ui->编辑框_每页行数->text()));
}

SearchKind SearchPage::kind() const
{
    // The combo box's item order has to follow SearchKind's order, since the index is cast
    // directly.
    return static_cast<SearchKind>(m_ui->组合框1->currentIndex());
}

void SearchPage::search()
{
    m_showingTyped = false;
    m_ui->按钮_搜索图书->setEnabled(false);
    switch (m_search.search(kind(), m_ui->编辑框_要搜索的书名->text(),
                            m_ui->编辑框_每页行数->text(), *this)) {
    case SearchOutcome::SearchTextMissing:
        m_ui->编辑框_要搜索的书名->setFocus();
        break;
    case SearchOutcome::RowsPerPageNotPositive:
        m_ui->编辑框_每页行数->setFocus();
        break;
    case SearchOutcome::Filled:
        // Only a filled list records the stamp, so a refused search leaves refreshIfChanged keyed
        // to the previous list.
        m_resultsStamp = m_context.session.database().changeStamp();
        break;
    }
    m_ui->按钮_搜索图书->setEnabled(true);
}

void SearchPage::kindChanged()
{
    // Browsing all books needs no text, so the box is emptied and locked, and only then are the
    // page buttons usable.
    const bool browsing = kind() == SearchKind::AllBooks;
    if (browsing)
        m_ui->编辑框_要搜索的书名->clear();
    m_ui->编辑框_要搜索的书名->setEnabled(!browsing);
    m_ui->按钮_上页->setEnabled(browsing);
    m_ui->按钮_下页->setEnabled(browsing);
}

QStringList SearchPage::bookNumbersForLabels() const
{
    QList<int> rows;
    const QTableView *view = m_ui->超级列表框_显示图书搜索结果;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    // Selected rows come back in selection order, and sorting restores list order. With nothing
    // selected, every row found is used.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        for (int row = 0; row < m_results->rowCount(); ++row)
            rows.append(row);
    }
    QStringList numbers;
    for (const int row : rows)
        numbers.append(m_results->text(row, kBookNumberColumn));
    return numbers;
}

void SearchPage::exportMarcOfResults()
{
    const QStringList numbers = bookNumbersForLabels();
    if (numbers.isEmpty()) {
        m_context.dialogs.notify(u"没有可导出的图书：请先搜索"_s, kNoticeTitle);
        return;
    }
    const int format =
        m_context.dialogs.choose(u"把 %1 本图书导出为哪种 MARC 记录？"_s.arg(numbers.size()),
                                 u"导出MARC记录"_s, {u"CNMARC（中文）"_s, u"MARC 21（外文）"_s});
    // A negative choice means the dialog was closed. Index 0 is CNMARC and 1 is MARC 21, in the
    // order of the two labels offered.
    if (format < 0)
        return;
    const QDate today = m_context.clock.now().date();
    const QString path =
        chooseFileOf(m_context.dialogs, FileKind::BookWorkbook, FileChoiceMode::Save,
                     m_context.session.dataFolder(), datedFileName(u"图书"_s, today, u"mrc"_s));
    if (path.isEmpty())
        return;
    MarcExportOptions options;
    options.format = format == 0 ? MarcFormat::Cnmarc : MarcFormat::Marc21;
    // The file name picks the form: a name ending in .xml, in any case, writes XML; any other
    // name, such as the dated .mrc default, does not.
    options.xml = path.endsWith(u".xml"_s, Qt::CaseInsensitive);
    options.entered = today;
    const MarcExportOutcome outcome =
        exportMarcOf(m_context.session.database(), numbers, path, options);
    m_context.dialogs.notify(outcome.message, kNoticeTitle,
                             outcome.done ? MessageIcon::Information : MessageIcon::Warning);
}

void SearchPage::reserveCurrent()
{
    const QModelIndex current = m_ui->超级列表框_显示图书搜索结果->currentIndex();
    if (!current.isValid()) {
        m_context.dialogs.notify(u"请先选择要预约的图书"_s, kNoticeTitle);
        return;
    }
    // The title comes from this model column and is passed along with the book number.
    constexpr int titleColumn = 1;
    Reservations reservations(m_context.session.database(), m_context.clock);
    // On a true answer the list is rerun if the reservation moved the database's change stamp, so
    // the rows shown stay current.
    if (reserveWithCardAsked(m_context.dialogs, reservations,
                             m_results->text(current.row(), kBookNumberColumn),
                             m_results->text(current.row(), titleColumn)))
        refreshIfChanged();
}

void SearchPage::copyBookNumber()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(m_ui->编辑框_选中的图书编号->text());
    // The notice shows the text read back from the clipboard, which is what it actually holds.
    m_context.dialogs.notify(clipboard->text(), u"剪辑板的内容"_s);
}

void SearchPage::typed(const QString &text)
{
    if (kind() != SearchKind::Title)
        return;
    std::optional<TitleHits> hits = m_search.titleSearch(text);
    // When no hits come back and text is still in the box, the previous list stays on screen; only
    // an emptied box clears it.
    if (!hits) {
        // An emptied box empties the list; the status line says why.
        if (text.isEmpty()) {
            m_results->clear();
            m_showingTyped = false;
            // Nothing shown is stale.
            m_resultsStamp = -1;
            m_ui->透明标签_显示图书搜索结果->setText(u"请输入要搜索的内容"_s);
        }
        return;
    }
    m_results->setToday(m_context.clock.now().date());
    m_results->showHits(*hits);
    m_ui->超级列表框_显示图书搜索结果->scrollToTop();
    m_showingTyped = true;
    // Recording the stamp and m_showingTyped lets a later show or reservation redo this typed
    // search.
    m_resultsStamp = m_context.session.database().changeStamp();
    showPagePosition();
}

void SearchPage::showPagePosition()
{
    // The page line describes typed results only; a paged search writes its own status through
    // showStatus.
    if (!m_showingTyped)
        return;
    // Pages of the rows-per-page box, counted from the first row in view.
    const int perPage = std::max(1, textToInt(m_ui->编辑框_每页行数->text()));
    const int count = m_results->rowCount();
    // For example, 45 rows at 20 per page give (45 + 19) / 20 = 3 pages, and with row 25 at the
    // top the label reads page 25 / 20 + 1 = 2. rowAt gives -1 in an empty view, which max turns
    // into page 1.
    const int pages = std::max(1, (count + perPage - 1) / perPage);
    const int top = std::max(0, m_ui->超级列表框_显示图书搜索结果->rowAt(0));
    m_ui->透明标签_显示图书搜索结果->setText(
        u"第 %1 / %2 页，共 %3 本"_s.arg(top / perPage + 1).arg(pages).arg(count));
}

void SearchPage::showDetails(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const BookListRow row = m_results->row(index.row());
    auto *details = new BookDetailsDialog(m_context.session.database(), row, this);
    // Each activation makes a fresh dialog that frees itself when closed; open() shows it
    // window-modal and returns at once.
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->open();
}

void SearchPage::clearRows()
{
    m_results->setToday(m_context.clock.now().date());
    m_results->clear();
    // The timer starts here, so the first batch of rows waits the full interval before its redraw.
    m_sinceRedraw.start();
}

void SearchPage::appendRow(const BookListRow &row)
{
    m_results->append(row);
    // A row appended without a clearRows first still starts the timer, so elapsed() is never read
    // from an invalid timer.
    if (!m_sinceRedraw.isValid())
        m_sinceRedraw.start();
    // Rows appear as they are read, in batches, redrawn at most every 30 ms.
    if (m_sinceRedraw.elapsed() >= kRedrawIntervalMs) {
        m_results->flush();
        // repaint paints at once instead of waiting for the event loop, so the rows appear while
        // reading goes on.
        m_ui->超级列表框_显示图书搜索结果->viewport()->repaint();
        m_sinceRedraw.start();
    }
}

void SearchPage::appendHits(const TitleHits &hits)
{
    m_results->showHits(hits);
}

void SearchPage::showStatus(const QString &text)
{
    m_results->flush(); // rows read so far are shown with the status
    m_ui->超级列表框_显示图书搜索结果->viewport()->repaint();
    // The label is repainted at once as well, so the status shows together with the rows flushed
    // above.
    m_ui->透明标签_显示图书搜索结果->setText(text);
    m_ui->透明标签_显示图书搜索结果->repaint();
}

} // namespace songtao
