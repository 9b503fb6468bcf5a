/*
 * Shows the overdue list as a tree of class, pupil and loan lines under a class filter, and prints
 * it, writes it as PDF notices or exports it as a workbook. reload fetches the list and rebuilds
 * the class box; fill redraws the tree from the stored list. showEvent reloads only when the
 * database change stamp or the clock's day differ from those of the last reload. Printing, PDF and
 * workbook all go through shownLoans, so each holds exactly what the filter shows.
 */
#include "reports/overduepage.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "reports/overdueprint.h"
#include "reports/readingstats.h"
#include "reports/tableworkbook.h"
#include "session/pagecontext.h"
#include "session/schoolname.h"
#include "session/session.h"
#include "widgets/columnfit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Its data is empty, like the data of the item for pupils without a class; only the index tells
// the two apart.
const QString kAllClasses = u"全部班级"_s;

QString totalsText(const OverdueTotals &totals)
{
    return u"逾期图书 %1 本，读者 %2 人"_s.arg(totals.books).arg(totals.readers);
}

QString shownClass(const QString &className)
{
    // A blank class is shown as kUnknownClass, but its item keeps the stored text as data, so
    // filtering still matches it.
    return className.trimmed().isEmpty() ? kUnknownClass : className;
}

void setUpPage(QPagedPaintDevice &device)
{
    // A4 portrait with 15 mm margins, shared by the PDF writer and the printer.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

} // namespace

OverduePage::OverduePage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setWindowTitle(u"逾期图书"_s);
    setObjectName(u"逾期图书页"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 40, 10, 6); // the tab headers lie over the top strip
    auto *bar = new QHBoxLayout;
    auto *classLabel = new QLabel(u"班别："_s, this);
    m_classes = new QComboBox(this);
    m_classes->setObjectName(u"组合框_班别"_s);
    m_classes->setMinimumContentsLength(12);
    classLabel->setBuddy(m_classes);
    // Each call adds its button at the bar's current end, so the call order sets the layout:
    // refresh before the stretch, the three output buttons after it.
    const auto button = [this, bar](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        bar->addWidget(b);
        return b;
    };
    bar->addWidget(classLabel);
    bar->addWidget(m_classes);
    QPushButton *refresh = button(u"按钮_刷新"_s, u"刷新"_s);
    bar->addStretch();
    QPushButton *print = button(u"按钮_打印"_s, u"打印…"_s);
    QPushButton *pdf = button(u"按钮_导出PDF"_s, u"导出 PDF…"_s);
    QPushButton *workbook = button(u"按钮_导出工作簿"_s, u"导出工作簿…"_s);
    layout->addLayout(bar);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"树_逾期图书"_s);
    m_tree->setHeaderLabels(overdueHeadings());
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Column 8, the renewals, keeps its default width.
    for (const auto &[column, width] :
         {std::pair{0, 120}, {1, 70}, {2, 90}, {3, 80}, {4, 160}, {5, 85}, {6, 85}, {7, 60}})
        m_tree->setColumnWidth(column, width);
    keepColumnsWhole(m_tree);
    layout->addWidget(m_tree, 1);
    m_totals = new QLabel(this);
    m_totals->setObjectName(u"标签_合计"_s);
    layout->addWidget(m_totals);

    // Changing the class only redraws from m_loans; the database is read again only by reload.
    connect(m_classes, &QComboBox::currentIndexChanged, this, &OverduePage::fill);
    connect(refresh, &QPushButton::clicked, this, &OverduePage::reload);
    connect(print, &QPushButton::clicked, this, &OverduePage::printPreview);
    connect(pdf, &QPushButton::clicked, this, &OverduePage::exportPdf);
    connect(workbook, &QPushButton::clicked, this, &OverduePage::exportWorkbook);
}

void OverduePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_classes->setFocus();
    // A lending or return elsewhere, or a new day, changes the list.
    if (m_stamp != m_context.session.database().changeStamp()
        || m_day != m_context.clock.now().date())
        reload();
}

void OverduePage::reload()
{
    Database &database = m_context.session.database();
    // Stamp and day are taken before the read, so showEvent compares against the state the list
    // was built from.
    m_stamp = database.changeStamp();
    m_day = m_context.clock.now().date();
    const std::optional<QList<OverdueLoan>> loans = overdueLoans(database, m_day);
    // On failure the list is empty and the page still redraws; the totals text is replaced below.
    m_loans = loans.value_or(QList<OverdueLoan>());
    const QString chosen = m_classes->currentData().toString();
    // The index is -1 on a still empty box and 0 for all classes; both keep the all-classes
    // choice.
    const bool wasAll = m_classes->currentIndex() <= 0;
    {
        // Blocking signals keeps clear and addItem from calling fill at each change; fill runs
        // once after the box is rebuilt.
        const QSignalBlocker block(m_classes);
        m_classes->clear();
        m_classes->addItem(kAllClasses, QString());
        for (const QString &className : overdueClasses(m_loans))
            m_classes->addItem(shownClass(className), className);
        // A chosen class that no longer has overdue loans is not found, and the box falls back to
        // all classes.
        const int index = wasAll ? 0 : m_classes->findData(chosen);
        m_classes->setCurrentIndex(index < 0 ? 0 : index);
    }
    fill();
    // Set after fill, which wrote the totals, so that the read failure stays visible.
    if (!loans)
        m_totals->setText(u"无法读取读者数据"_s);
}

QList<OverdueLoan> OverduePage::shownLoans() const
{
    if (m_classes->currentIndex() <= 0)
        return m_loans;
    return overdueOfClass(m_loans, m_classes->currentData().toString());
}

void OverduePage::fill()
{
    m_tree->clear();
    const QList<OverdueLoan> loans = shownLoans();
    // Class lines are collected and added together; the spanning is set only once they belong to
    // the tree.
    QList<QTreeWidgetItem *> classItems;
    for (const QString &className : overdueClasses(loans)) {
        const QList<OverdueLoan> ofClass = overdueOfClass(loans, className);
        // The class line runs across the columns: the class and its totals.
        auto *classItem = new QTreeWidgetItem(QStringList{
            shownClass(className) + u"（"_s + totalsText(overdueTotals(ofClass)) + u"）"_s});
        QFont bold = classItem->font(0);
        bold.setBold(true);
        classItem->setFont(0, bold);
        QTreeWidgetItem *pupil = nullptr;
        QString pupilCard;
        for (const OverdueLoan &loan : ofClass) {
            // Loans come sorted by name, so a pupil's loans are adjacent; a change of card or of
            // name starts a new pupil line, which tells apart two pupils of one name.
            if (pupil == nullptr || pupilCard != loan.cardNumber || pupil->text(1) != loan.name) {
                pupilCard = loan.cardNumber;
                pupil = new QTreeWidgetItem(classItem, QStringList{{}, loan.name, loan.cardNumber});
            }
            QStringList fields = overdueFields(loan);
            // Class, name and card are blanked on loan lines because the class and pupil lines
            // above show them.
            fields[0].clear();
            fields[1].clear();
            fields[2].clear();
            new QTreeWidgetItem(pupil, fields);
        }
        classItems << classItem;
    }
    m_tree->addTopLevelItems(classItems);
    for (QTreeWidgetItem *item : classItems)
        item->setFirstColumnSpanned(true);
    m_tree->expandAll();
    // The totals cover only the loans the filter shows, with the number of classes among them.
    m_totals->setText(u"合计："_s + totalsText(overdueTotals(loans))
                      + u"，班级 %1 个"_s.arg(overdueClasses(loans).size()));
}

bool OverduePage::writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setTitle(u"逾期图书"_s);
    writer.setResolution(300);
    setUpPage(writer);
    // The heading carries the day of the last reload, matching the list; the write counts as done
    // only when paintOverdueNotices returns a positive number.
    return paintOverdueNotices(writer, shownLoans(),
                               {readSchoolName(m_context.session.database()), m_day})
        > 0;
}

ExportResult OverduePage::writeWorkbook(const QString &path)
{
    return writeTableWorkbook(path, {overdueSheet(shownLoans())});
}

void OverduePage::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(u"打印逾期图书"_s);
    // Loans and heading are taken once, before exec; the lambda holds them by reference, which
    // stays valid because exec returns before they leave scope.
    const QList<OverdueLoan> loans = shownLoans();
    const NoticeHeading heading{readSchoolName(m_context.session.database()), m_day};
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter *target) { paintOverdueNotices(*target, loans, heading); });
    preview.exec();
}

void OverduePage::exportPdf()
{
    // The suggested name carries the clock's current date, which can differ from m_day when the
    // page has not been reloaded since.
    const QString path =
        chooseFileOf(m_context.dialogs, FileKind::ReportExport, FileChoiceMode::Save,
                     m_context.session.dataFolder(),
                     datedFileName(u"逾期图书"_s, m_context.clock.now().date(), u"pdf"_s));
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;
    if (!writePdf(path))
        m_context.dialogs.notify(u"写入 PDF 文件失败！"_s, kNoticeTitle, MessageIcon::Warning);
}

void OverduePage::exportWorkbook()
{
    // The workbook is written through writeWorkbook, so it holds the same filtered loans as the
    // tree.
    exportTableWorkbook(m_context, u"逾期图书"_s, u"导出逾期图书成功！"_s,
                        [this](const QString &path) { return writeWorkbook(path); });
}

} // namespace songtao
