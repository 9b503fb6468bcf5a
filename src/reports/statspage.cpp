/*
 * Shows the reading statistics of a date range on five tabs. count() reads a ReadingStats from the
 * session's database and keeps it in m_stats, together with the database's change stamp. It then
 * draws the class and month bar charts and fills every table from the sheets built by the
 * statstables functions, so the page shows the same headings and rows an export writes. The
 * reader-class box refilters the top-readers table from m_stats without reading again. Printing
 * and chart saving use the current tab, found by matching a table's or chart's parent to the tab's
 * page, while the workbook export writes every table.
 */
#include "reports/statspage.h"

#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "reports/statstables.h"
#include "reports/tableworkbook.h"
#include "session/pagecontext.h"
#include "session/schoolname.h"
#include "session/session.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The reader-class box's first entry; it carries empty data, which topReadersTable takes as all
// classes.
const QString kAllClasses = u"全部班级"_s;

// Read-only tables, selected by whole rows; each row is one font line plus 6 pixels high, and the
// last column takes the spare width.
QTableWidget *newTable(QWidget *parent, const QString &name, const QStringList &headings)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(name);
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

// The first row's cells as text; value(0) gives an empty row for a sheet with no rows, so such a
// sheet yields no headings.
QStringList headingsOf(const TableSheet &table)
{
    QStringList headings;
    for (const TableCell &cell : table.rows.value(0))
        headings << cell.displayText();
    return headings;
}

// The rows below the sheet's headings.
void fillTable(QTableWidget *table, const TableSheet &sheet)
{
    // Row 0 holds the headings already shown in the header, so the data rows shift up by one; max
    // keeps a sheet with no rows at zero rows instead of -1. Example: a sheet with a heading and 3
    // data rows fills table rows 0 to 2 from sheet rows 1 to 3.
    const qsizetype rows = std::max<qsizetype>(sheet.rows.size() - 1, 0);
    // Painting is held off while cells are set and columns sized, so the table repaints once at
    // the end.
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(int(rows));
    for (int row = 0; row < rows; ++row) {
        const TableRow &cells = sheet.rows[row + 1];
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column].displayText()));
    }
    // Measuring every cell of thousands of rows takes seconds; long lists
    // are measured by their first rows.
    table->horizontalHeader()->setResizeContentsPrecision(100);
    table->resizeColumnsToContents();
    table->setUpdatesEnabled(true);
}

// The heading labels come first, then each row's texts; a cell with no item gives an empty text,
// so every list has one field per column. Each column needs a header item, as newTable sets.
QList<QStringList> tableRows(const QTableWidget *table)
{
    QList<QStringList> rows;
    QStringList headings;
    for (int column = 0; column < table->columnCount(); ++column)
        headings << table->horizontalHeaderItem(column)->text();
    rows << headings;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < table->columnCount(); ++column)
            fields << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << fields;
    }
    return rows;
}

QChartView *newChart(QWidget *parent, const QString &name)
{
    auto *view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

// Bars of whole numbers. Lying bars keep long category names (classes)
// readable beside them, the first one on top.
void drawBars(QChartView *view, const QString &title, const QStringList &categories,
              const QList<int> &values, bool lying)
{
    // A fresh chart on each draw: the whole chart is replaced rather than its series updated.
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    // Lying bars go up from the axis's origin: the first one drawn last.
    QStringList shownNames = categories;
    QList<int> shownValues = values;
    if (lying) {
        std::reverse(shownNames.begin(), shownNames.end());
        std::reverse(shownValues.begin(), shownValues.end());
    }
    auto *set = new QBarSet(u"借阅次数"_s);
    int most = 0;
    for (const int value : shownValues) {
        *set << value;
        most = std::max(most, value);
    }
    // Lying bars need the horizontal series; both are QAbstractBarSeries, so the rest of the
    // drawing is shared.
    QAbstractBarSeries *series = lying ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                       : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    chart->addSeries(series);
    auto *names = new QBarCategoryAxis;
    names->append(shownNames);
    // Upright labels are turned on end once there are more than 6 of them, so they do not crowd.
    if (!lying && categories.size() > 6)
        names->setLabelsAngle(-90);
    // Ticks a round step apart, about five of them, room for the labels.
    int step = 1; // 1, 2, 5, 10, 20, 50, ...
    // Steps go 1, 2, 5, 10, 20, 50: n alternates between times 2 and times 5/2 until at most 5
    // whole steps fit under the largest value. Example: most 37 gives step 2 (37/2 is 18), then 5
    // (7), then 10 (3), and stops at 10.
    for (int n = 0; most / step > 5; ++n)
        step = n % 3 == 1 ? step * 5 / 2 : step * 2;
    auto *counts = new QValueAxis;
    counts->setLabelFormat(u"%d"_s);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    // The axis ends one step past the last whole step, so the longest bar never reaches the edge.
    // Example: most 37 with step 10 gives 0 to 40; most 50 gives 0 to 60; most 0 gives 0 to 1.
    counts->setRange(0, (most / step + 1) * step);
    chart->addAxis(names, lying ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(counts, lying ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(counts);
    // setChart releases the view's previous chart without deleting it, so it is deleted here after
    // the swap; the first draw deletes the chart the view started with.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

} // namespace

StatsPage::StatsPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setWindowTitle(u"阅读统计"_s);
    setObjectName(u"阅读统计页"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 40, 10, 6); // the tab headers lie over the top strip
    auto *bar = new QHBoxLayout;
    const auto dateEdit = [this](const QString &name) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(name);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        edit->setCalendarPopup(true);
        edit->setDateRange(QDate(kFirstEnteredYear, 1, 1), QDate(kLastEnteredYear, 12, 31));
        return edit;
    };
    m_from = dateEdit(u"日期_起始"_s);
    m_to = dateEdit(u"日期_结束"_s);
    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    QPushButton *countButton = button(u"按钮_统计"_s, u"统计"_s);
    QPushButton *termButton = button(u"按钮_本学期"_s, u"本学期"_s);
    QPushButton *print = button(u"按钮_打印"_s, u"打印…"_s);
    QPushButton *exportButton = button(u"按钮_导出工作簿"_s, u"导出工作簿…"_s);
    QPushButton *chartButton = button(u"按钮_保存图表"_s, u"保存图表…"_s);
    auto *fromLabel = new QLabel(u"借书日期 从"_s, this);
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(u"到"_s, this);
    toLabel->setBuddy(m_to);
    for (QWidget *w : {static_cast<QWidget *>(fromLabel), static_cast<QWidget *>(m_from),
                       static_cast<QWidget *>(toLabel), static_cast<QWidget *>(m_to),
                       static_cast<QWidget *>(countButton), static_cast<QWidget *>(termButton)})
        bar->addWidget(w);
    bar->addStretch();
    for (QWidget *w : {print, exportButton, chartButton})
        bar->addWidget(w);
    layout->addLayout(bar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"选择夹_统计"_s);
    // Pages are made without a parent and reparented by addTab; the page returned is what
    // currentTables, saveChart and saveChartFile compare parents with.
    const auto tab = [this](const QString &title, QBoxLayout *content) {
        auto *page = new QWidget;
        content->setContentsMargins(4, 4, 4, 4);
        page->setLayout(content);
        m_tabs->addTab(page, title);
        return page;
    };

    QWidget *classes = tab(u"各班借阅"_s, new QHBoxLayout);
    m_classChart = newChart(classes, u"图表_各班借阅"_s);
    // An empty ReadingStats only supplies headings: each sheet function run on it, the top lists
    // with 0 rows, gives the heading row whose columns fillTable later fills.
    const ReadingStats none;
    m_classTable = newTable(classes, u"表格_各班借阅"_s, headingsOf(classLendingsTable(none)));
    classes->layout()->addWidget(m_classChart);
    classes->layout()->addWidget(m_classTable);
    // Chart to table width is 5 to 3 here; the month tab below uses 3 to 1, giving its chart more
    // room.
    static_cast<QHBoxLayout *>(classes->layout())->setStretch(0, 5);
    static_cast<QHBoxLayout *>(classes->layout())->setStretch(1, 3);

    QWidget *months = tab(u"每月借阅"_s, new QHBoxLayout);
    m_monthChart = newChart(months, u"图表_每月借阅"_s);
    m_monthTable = newTable(months, u"表格_每月借阅"_s, headingsOf(monthLendingsTable(none)));
    months->layout()->addWidget(m_monthChart);
    months->layout()->addWidget(m_monthTable);
    static_cast<QHBoxLayout *>(months->layout())->setStretch(0, 3);
    static_cast<QHBoxLayout *>(months->layout())->setStretch(1, 1);

    QWidget *books = tab(u"热门图书"_s, new QHBoxLayout);
    m_titleTable = newTable(books, u"表格_热门书名"_s, headingsOf(topTitlesTable(none, 0)));
    m_bookTable = newTable(books, u"表格_热门图书"_s, headingsOf(topBooksTable(none, 0)));
    books->layout()->addWidget(m_titleTable);
    books->layout()->addWidget(m_bookTable);

    QWidget *readers = tab(u"阅读之星"_s, new QVBoxLayout);
    auto *readerBar = new QHBoxLayout;
    m_readerClass = new QComboBox(readers);
    m_readerClass->setObjectName(u"组合框_读者班别"_s);
    m_readerClass->setMinimumContentsLength(12);
    auto *readerLabel = new QLabel(u"班别："_s, readers);
    readerLabel->setBuddy(m_readerClass);
    readerBar->addWidget(readerLabel);
    readerBar->addWidget(m_readerClass);
    readerBar->addStretch();
    // The readers tab stacks the class bar above its table, hence its vertical layout.
    static_cast<QVBoxLayout *>(readers->layout())->addLayout(readerBar);
    m_readerTable = newTable(readers, u"表格_阅读之星"_s, headingsOf(topReadersTable(none, {}, 0)));
    readers->layout()->addWidget(m_readerTable);

    QWidget *idle = tab(u"未借书读者"_s, new QHBoxLayout);
    m_idleTable = newTable(idle, u"表格_未借书读者"_s, headingsOf(idleReadersTable(none)));
    idle->layout()->addWidget(m_idleTable);

    layout->addWidget(m_tabs, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"标签_统计摘要"_s);
    layout->addWidget(m_summary);

    // The dates start at the current term, but nothing is counted here: m_stamp starts at -1, so
    // the first show counts unless the database's stamp is also -1.
    const DateRange term = currentTerm(m_context.clock.now().date());
    m_from->setDate(term.from);
    m_to->setDate(term.to);
    connect(countButton, &QPushButton::clicked, this, &StatsPage::count);
    // Resets the range to the term of today's date, which differs from the one set at construction
    // once the page has stayed open past a term, and counts at once.
    connect(termButton, &QPushButton::clicked, this, [this] {
        const DateRange range = currentTerm(m_context.clock.now().date());
        m_from->setDate(range.from);
        m_to->setDate(range.to);
        count();
    });
    // Each change of class refills only the top-readers table from the kept statistics.
    connect(m_readerClass, &QComboBox::currentIndexChanged, this, &StatsPage::showReaders);
    connect(print, &QPushButton::clicked, this, &StatsPage::printTables);
    connect(exportButton, &QPushButton::clicked, this, &StatsPage::exportTables);
    connect(chartButton, &QPushButton::clicked, this, &StatsPage::saveChartFile);
}

void StatsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_from->setFocus();
    // Lendings made since the last count show when the page is shown again.
    if (m_stamp != m_context.session.database().changeStamp())
        count();
}

bool StatsPage::count()
{
    // The stamp is taken before the checks, so a bad range or an unreadable database is not
    // counted again on every show until the database changes.
    m_stamp = m_context.session.database().changeStamp();
    const DateRange range{m_from->date(), m_to->date()};
    // An invalid range leaves the last statistics and tables as they were.
    if (!range.isValid()) {
        m_context.dialogs.notify(u"起始日期不能晚于结束日期！"_s, kNoticeTitle);
        return false;
    }
    // A failed read leaves m_stats empty, so showReaders does nothing and writeWorkbook fails; the
    // tables from the last good count stay on screen.
    m_stats = readingStats(m_context.session.database(), range);
    if (!m_stats) {
        m_summary->setText(u"无法读取借阅报表或读者数据"_s);
        return false;
    }
    const ReadingStats &stats = *m_stats;

    QStringList names;
    QList<int> values;
    for (const ClassLendings &entry : stats.classes) {
        names << entry.className;
        values << entry.lendings;
    }
    drawBars(m_classChart, u"各班借阅次数"_s, names, values, true);
    fillTable(m_classTable, classLendingsTable(stats));

    // The two lists are reused for the month chart.
    names.clear();
    values.clear();
    for (const MonthLendings &month : stats.months) {
        names << month.month.toString(u"yyyy-MM"_s);
        values << month.lendings;
    }
    drawBars(m_monthChart, u"每月借阅次数"_s, names, values, false);
    fillTable(m_monthTable, monthLendingsTable(stats));

    fillTable(m_titleTable, topTitlesTable(stats, kTopCount));
    fillTable(m_bookTable, topBooksTable(stats, kTopCount));

    {
        // The chosen class is kept as item data so that it can be picked again after the list is
        // rebuilt from this range's classes; the blocker stops clear and addItem from calling
        // showReaders on each change.
        const QString chosen = m_readerClass->currentData().toString();
        const QSignalBlocker block(m_readerClass);
        m_readerClass->clear();
        m_readerClass->addItem(kAllClasses, QString());
        for (const ClassLendings &entry : stats.classes)
            m_readerClass->addItem(entry.className, entry.className);
        // findData gives -1 for a class absent from the new range, and max turns that into index
        // 0, all classes.
        m_readerClass->setCurrentIndex(std::max(0, m_readerClass->findData(chosen)));
    }
    // Called once here, since the blocker held back the index signal.
    showReaders();

    fillTable(m_idleTable, idleReadersTable(stats));

    // Each arg fills the lowest placeholder left: the dates fill %1 and %2, then lendings %3,
    // readers %4, idle readers %5 and renewals %6, although %6 stands before %4 in the text.
    m_summary->setText(u"%1 至 %2：借阅 %3 次，续借 %6 次，借书读者 %4 人，未借书读者 %5 人"_s
                           .arg(dateText(range.from), dateText(range.to))
                           .arg(stats.lendings)
                           .arg(stats.readers.size())
                           .arg(stats.idle.size())
                           .arg(stats.renewals));
    return true;
}

void StatsPage::showReaders()
{
    // Nothing to show before the first good count or after a failed read.
    if (!m_stats)
        return;
    fillTable(m_readerTable,
              topReadersTable(*m_stats, m_readerClass->currentData().toString(), kTopCount));
}

QList<QList<QStringList>> StatsPage::currentTables() const
{
    QList<QList<QStringList>> tables;
    const QWidget *page = m_tabs->currentWidget();
    // Keeps only the tables on the shown tab's page, in this fixed order.
    for (const QTableWidget *table :
         {m_classTable, m_monthTable, m_titleTable, m_bookTable, m_readerTable, m_idleTable})
        if (table->parentWidget() == page)
            tables << tableRows(table);
    return tables;
}

bool StatsPage::saveChart(const QString &path)
{
    const QWidget *page = m_tabs->currentWidget();
    // Grabs the shown tab's chart as drawn on screen; false when the tab has no chart or the PNG
    // cannot be saved.
    for (QChartView *chart : {m_classChart, m_monthChart})
        if (chart->parentWidget() == page)
            return chart->grab().save(path, "PNG");
    return false;
}

ExportResult StatsPage::writeWorkbook(const QString &path)
{
    // Every table, each its own sheet, whichever tab is shown.
    if (!m_stats)
        return ExportResult::WriteFailed;
    // All six sheets from m_stats, with the top-readers sheet for the class chosen in the box.
    return writeTableWorkbook(
        path, statsTables(*m_stats, m_readerClass->currentData().toString(), kTopCount));
}

void StatsPage::printTables()
{
    // A heading of the school name and tab title, then the summary, then one bordered table per
    // table of the tab with its first row as header cells; all text is HTML-escaped.
    const QString title = readSchoolName(m_context.session.database()) + u" "_s
        + m_tabs->tabText(m_tabs->currentIndex());
    QString html = u"<h2 align=center>"_s + title.toHtmlEscaped() + u"</h2><p>"_s
        + m_summary->text().toHtmlEscaped() + u"</p>"_s;
    for (const QList<QStringList> &table : currentTables()) {
        html += u"<table border=1 cellspacing=0 cellpadding=3 width=100%>"_s;
        for (int row = 0; row < table.size(); ++row) {
            html += u"<tr>"_s;
            for (const QString &field : table[row])
                html += (row == 0 ? u"<th>"_s : u"<td>"_s) + field.toHtmlEscaped()
                    + (row == 0 ? u"</th>"_s : u"</td>"_s);
            html += u"</tr>"_s;
        }
        html += u"</table><p></p>"_s;
    }
    // The document lives on the stack; the preview paints through the lambda only while exec runs,
    // so capturing it by reference holds.
    QTextDocument document;
    document.setHtml(html);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(u"打印阅读统计"_s);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter *target) { document.print(target); });
    preview.exec();
}

void StatsPage::exportTables()
{
    // The file choice and result messages are shared with the other report pages; only the stem,
    // the success text and the writer belong to this page.
    exportTableWorkbook(m_context, u"阅读统计"_s, u"导出统计表成功！"_s,
                        [this](const QString &path) { return writeWorkbook(path); });
}

void StatsPage::saveChartFile()
{
    const QWidget *page = m_tabs->currentWidget();
    // Checked before the file dialog, so a tab without a chart does not ask for a path first.
    if (m_classChart->parentWidget() != page && m_monthChart->parentWidget() != page) {
        m_context.dialogs.notify(u"本页没有图表。"_s, kNoticeTitle);
        return;
    }
    const QString path = chooseFileOf(
        m_context.dialogs, FileKind::Chart, FileChoiceMode::Save, m_context.session.dataFolder(),
        datedFileName(u"统计图"_s, m_context.clock.now().date(), u"png"_s));
    // An empty path means the choice was cancelled; nothing is reported.
    if (path.isEmpty())
        return;
    if (!saveChart(path))
        m_context.dialogs.notify(u"保存图表失败！"_s, kNoticeTitle, MessageIcon::Warning);
}

} // namespace songtao
