/*
 * The page for printing book barcode labels and reader cards. Book numbers come from typing,
 * scanning or a workbook import. The stock list and the six millimetre fields describe the sheet
 * grid. Each preview, print or PDF button first builds a job: labelJob checks the list and grid,
 * reads the books and may save the sheet choice, and cardJob reads one class's readers. Only then
 * is a painting function handed to preview, print or savePdf. The class list is reread on show and
 * before each card job, only when the database's change stamp has moved.
 */
#include "printing/printingpage.h"

#include "common/dialogs.h"
#include "common/filechoice.h"
#include "printing/labelsource.h"
#include "session/pagecontext.h"
#include "session/schoolname.h"
#include "session/session.h"
#include "store/database.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The six margin and gap fields share this setup: millimetres from 0 up to `maximum`, two
// decimals, and half-millimetre steps.
QDoubleSpinBox *lengthBox(const QString &name, double maximum)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(u" 毫米"_s);
    return box;
}

QPushButton *button(const QString &name, const QString &text)
{
    auto *pushButton = new QPushButton(text);
    pushButton->setObjectName(name);
    pushButton->setAutoDefault(true); // Enter on a focused button presses it
    return pushButton;
}

// Shows columns × rows, then the grid's own count per page and its cell size to one decimal, so
// stocks with the same layout but different cells can be told apart.
QString stockText(const LabelStock &stock)
{
    return QString::number(stock.grid.columns) + u" × "_s + QString::number(stock.grid.rows)
        + u"（每张 "_s + QString::number(stock.grid.perPage()) + u" 枚，"_s
        + QString::number(stock.grid.cellWidth(), 'f', 1) + u" × "_s
        + QString::number(stock.grid.cellHeight(), 'f', 1) + u" 毫米）"_s;
}

// A printer set for sheets measured from the paper's edge.
void setUpPrinter(QPrinter &printer)
{
    // With full page set, painting is measured from the paper's edge and not from the printable
    // area, matching margins taken with a ruler on the sheet.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace

PrintingPage::PrintingPage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setWindowTitle(u"打印标签"_s);
    setObjectName(u"打印标签"_s);
    // The PDF chooser is kept as a member function, so savePdf asks for its path through it; by
    // default it is a save dialog opened in the home folder.
    m_choosePdf = [this] {
        return QFileDialog::getSaveFileName(this, u"存为PDF"_s, QDir::homePath(),
                                            u"PDF文件 (*.pdf)"_s);
    };
    auto *layout = new QVBoxLayout(this);
    // The tab headers lie over the page's top strip.
    layout->setContentsMargins(10, 40, 10, 6);
    auto *boxes = new QHBoxLayout;
    // Stretch factors of 3 and 2 give the label box the larger share of the width.
    boxes->addWidget(makeLabelsBox(), 3);
    boxes->addWidget(makeCardsBox(), 2);
    layout->addLayout(boxes, 1);
    m_status = new QLabel;
    m_status->setObjectName(u"标签_打印状态"_s);
    layout->addWidget(m_status);

    // The last sheet used is read from the library. findData gives -1 for a stock name no longer
    // listed, and the clamp then falls back to the first stock; the saved grid is shown instead of
    // that stock's defaults.
    const LabelSheetChoice choice = readLabelSheetChoice(m_context.session.database());
    m_stock->setCurrentIndex(std::max(0, m_stock->findData(choice.stock)));
    showGrid(choice.grid);
    // Connected only after the saved choice is shown, so that setCurrentIndex does not call
    // stockChosen and replace the saved margins with the remembered ones.
    connect(m_stock, &QComboBox::currentIndexChanged, this, &PrintingPage::stockChosen);
}

QWidget *PrintingPage::makeLabelsBox()
{
    auto *group = new QGroupBox(u"图书条码标签"_s);
    group->setObjectName(u"分组框_图书条码标签"_s);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(new QLabel(u"图书编号（每行一个，可用扫描枪逐本扫入）："_s));
    m_numbers = new QPlainTextEdit;
    m_numbers->setObjectName(u"编辑框_标签图书编号"_s);
    // Tab moves focus instead of typing into the list, since each number belongs on a line of its
    // own.
    m_numbers->setTabChangesFocus(true);
    layout->addWidget(m_numbers, 1);
    // What acts on the list stands on its count's line.
    m_numberCount = new QLabel;
    auto *clearButton = button(u"按钮_清空图书编号"_s, u"清空"_s);
    auto *importButton = button(u"按钮_从工作簿导入图书编号"_s, u"从工作簿导入…"_s);
    connect(importButton, &QPushButton::clicked, this, &PrintingPage::importBookNumbers);
    // Clearing fires textChanged, so the count line drops to zero through countNumbers.
    connect(clearButton, &QPushButton::clicked, m_numbers, &QPlainTextEdit::clear);
    auto *listLine = new QHBoxLayout;
    listLine->addWidget(m_numberCount, 1);
    listLine->addWidget(importButton);
    listLine->addWidget(clearButton);
    layout->addLayout(listLine);
    connect(m_numbers, &QPlainTextEdit::textChanged, this, &PrintingPage::countNumbers);

    auto *form = new QGridLayout;
    m_stock = new QComboBox;
    m_stock->setObjectName(u"组合框_标签版式"_s);
    for (const LabelStock &stock : labelStocks())
        m_stock->addItem(stockText(stock), stock.name);
    m_start = new QSpinBox;
    m_start->setObjectName(u"编辑框_起始标签"_s);
    m_start->setPrefix(u"第 "_s);
    m_start->setSuffix(u" 枚（用过一部分的标签纸）"_s);
    m_top = lengthBox(u"编辑框_上边距"_s, 100);
    m_bottom = lengthBox(u"编辑框_下边距"_s, 100);
    m_left = lengthBox(u"编辑框_左边距"_s, 100);
    m_right = lengthBox(u"编辑框_右边距"_s, 100);
    m_columnGap = lengthBox(u"编辑框_左右间距"_s, 50);
    m_rowGap = lengthBox(u"编辑框_上下间距"_s, 50);
    // Each caption sits in grid column 2×column with its field to the right, so the second pair of
    // a row fills grid columns 2 and 3; the buddy ties the caption to its field.
    const auto add = [form](int row, int column, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        form->addWidget(label, row, column * 2);
        form->addWidget(field, row, column * 2 + 1);
    };
    form->addWidget(new QLabel(u"标签纸："_s), 0, 0);
    form->addWidget(m_stock, 0, 1, 1, 3);
    add(1, 0, u"起始标签"_s, m_start);
    add(2, 0, u"上边距"_s, m_top);
    add(2, 1, u"下边距"_s, m_bottom);
    add(3, 0, u"左边距"_s, m_left);
    add(3, 1, u"右边距"_s, m_right);
    add(4, 0, u"左右间距"_s, m_columnGap);
    add(4, 1, u"上下间距"_s, m_rowGap);
    // Under the margins it puts back.
    auto *defaults = button(u"按钮_恢复默认边距"_s, u"恢复默认边距"_s);
    // Puts back the current stock's own margins and gaps; an unknown stock name leaves the fields
    // as they are. Nothing is saved here: the choice is saved with the next label job.
    connect(defaults, &QPushButton::clicked, this, [this] {
        if (const std::optional<LabelStock> stock = labelStock(m_stock->currentData().toString()))
            showGrid(stock->grid);
    });
    form->addWidget(defaults, 5, 3);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    auto *previewButton = button(u"按钮_预览标签"_s, u"预览…"_s);
    auto *printButton = button(u"按钮_打印标签"_s, u"打印…"_s);
    auto *pdfButton = button(u"按钮_标签存为PDF"_s, u"存为PDF…"_s);
    connect(previewButton, &QPushButton::clicked, this, &PrintingPage::previewLabels);
    connect(printButton, &QPushButton::clicked, this, &PrintingPage::printLabels);
    connect(pdfButton, &QPushButton::clicked, this, &PrintingPage::saveLabelsPdf);
    for (QPushButton *each : {previewButton, printButton, pdfButton})
        buttons->addWidget(each);
    layout->addLayout(buttons);
    // Run once while building, so the count line shows zero before anything is typed.
    countNumbers();
    return group;
}

QWidget *PrintingPage::makeCardsBox()
{
    auto *group = new QGroupBox(u"借书证"_s);
    group->setObjectName(u"分组框_借书证"_s);
    auto *layout = new QVBoxLayout(group);
    auto *form = new QFormLayout;
    m_class = new QComboBox;
    m_class->setObjectName(u"组合框_借书证班别"_s);
    m_perPage = new QComboBox;
    m_perPage->setObjectName(u"组合框_每页借书证"_s);
    for (const int perPage : kCardsPerPageChoices)
        m_perPage->addItem(u"每页 "_s + QString::number(perPage) + u" 张"_s, perPage);
    // The card layout starts on ten cards a page.
    m_perPage->setCurrentIndex(m_perPage->findData(10));
    form->addRow(u"班别："_s, m_class);
    form->addRow(u"版式："_s, m_perPage);
    layout->addLayout(form);
    layout->addWidget(new QLabel(u"印出全班读者的借书证：学校名称、姓名、班别和\n"
                                 "借书证号的条码，沿虚线裁开。"_s));
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    auto *previewButton = button(u"按钮_预览借书证"_s, u"预览…"_s);
    auto *printButton = button(u"按钮_打印借书证"_s, u"打印…"_s);
    auto *pdfButton = button(u"按钮_借书证存为PDF"_s, u"存为PDF…"_s);
    connect(previewButton, &QPushButton::clicked, this, &PrintingPage::previewCards);
    connect(printButton, &QPushButton::clicked, this, &PrintingPage::printCards);
    connect(pdfButton, &QPushButton::clicked, this, &PrintingPage::saveCardsPdf);
    for (QPushButton *each : {previewButton, printButton, pdfButton})
        buttons->addWidget(each);
    layout->addLayout(buttons);
    return group;
}

void PrintingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Run on every show, so classes of readers added since the page was last seen are offered.
    refreshClasses();
    // Ready for the scanner as soon as the page is opened.
    m_numbers->setFocus();
}

void PrintingPage::refreshClasses()
{
    Database &database = m_context.session.database();
    const qint64 stamp = database.changeStamp();
    // An unchanged stamp means the library has not changed since the list was filled, so it is not
    // read again.
    if (stamp == m_classesStamp)
        return;
    const std::optional<QStringList> classes = readerClasses(database);
    // The stamp is recorded only after a successful read, so a failed read is tried again the next
    // time.
    if (!classes)
        return;
    m_classesStamp = stamp;
    const QString chosen = m_class->currentText();
    m_class->clear();
    m_class->addItems(*classes);
    // The chosen class is kept by its text; when it is gone, findText gives -1 and the clamp
    // selects the first class.
    m_class->setCurrentIndex(std::max(0, m_class->findText(chosen)));
}

void PrintingPage::addBookNumbers(const QStringList &numbers)
{
    // New numbers are appended, never replacing the list. For example, "A1" with ["B2","C3"]
    // becomes "A1\nB2\nC3\n".
    QString text = m_numbers->toPlainText();
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    // Ends on a fresh line, so the next scan starts a number of its own.
    m_numbers->setPlainText(text + numbers.join(u'\n') + u'\n');
    m_numbers->moveCursor(QTextCursor::End);
}

void PrintingPage::importBookNumbers()
{
    // The chooser opens in the session's data folder; an empty path means the librarian cancelled.
    const QString path = chooseFileOf(m_context.dialogs, FileKind::BookWorkbook,
                                      FileChoiceMode::Open, m_context.session.dataFolder());
    if (path.isEmpty())
        return;
    const std::optional<QStringList> numbers = bookNumbersInWorkbook(path);
    if (!numbers) {
        refuse(
            u"无法从该文件读取图书编号：需要 Excel 工作簿，其中有 Sheet1 表，第一行有“图书编号”列。"_s,
            m_numbers);
        return;
    }
    addBookNumbers(*numbers);
    // The status counts what the workbook gave, which may differ from the list's total when some
    // numbers were already there.
    m_status->setText(u"从工作簿加入 "_s + QString::number(numbers->size()) + u" 个图书编号"_s);
}

void PrintingPage::countNumbers()
{
    m_numberCount->setText(u"共 "_s
                           + QString::number(bookNumbersIn(m_numbers->toPlainText()).size())
                           + u" 个图书编号"_s);
}

void PrintingPage::stockChosen()
{
    const QString stock = m_stock->currentData().toString();
    // Switching stock shows the grid remembered for that stock, not its defaults.
    showGrid(rememberedGrid(m_context.session.database(), stock));
}

void PrintingPage::showGrid(const SheetGrid &grid)
{
    m_top->setValue(grid.top);
    m_bottom->setValue(grid.bottom);
    m_left->setValue(grid.left);
    m_right->setValue(grid.right);
    m_columnGap->setValue(grid.columnGap);
    m_rowGap->setValue(grid.rowGap);
    // The start label can only be one of the labels on a single sheet of this grid, from 1 to the
    // grid's count per page.
    m_start->setRange(1, grid.perPage());
}

SheetGrid PrintingPage::shownGrid() const
{
    // The grid starts from the chosen stock, or from the first stock when the name is unknown,
    // which supplies everything but the six fields overwritten below.
    SheetGrid grid =
        labelStock(m_stock->currentData().toString()).value_or(labelStocks().at(0)).grid;
    grid.top = m_top->value();
    grid.bottom = m_bottom->value();
    grid.left = m_left->value();
    grid.right = m_right->value();
    grid.columnGap = m_columnGap->value();
    grid.rowGap = m_rowGap->value();
    return grid;
}

// Every refusal is shown both on the status line and as a notice, and focus moves to the field to
// correct when one is named.
void PrintingPage::refuse(const QString &text, QWidget *focus)
{
    m_status->setText(text);
    m_context.dialogs.notify(text, kNoticeTitle);
    if (focus != nullptr)
        focus->setFocus();
}

// The checks run in this order: an empty list, a bad grid, a failed read, no known book at all,
// then any code that cannot be printed. Only unknown numbers let the job go on without them.
std::optional<PrintingPage::LabelJob> PrintingPage::labelJob()
{
    const QStringList numbers = bookNumbersIn(m_numbers->toPlainText());
    if (numbers.isEmpty()) {
        refuse(u"请输入或扫描要印标签的图书编号"_s, m_numbers);
        return std::nullopt;
    }
    const SheetGrid grid = shownGrid();
    if (const QString problem = gridProblem(grid); !problem.isEmpty()) {
        refuse(problem, m_top);
        return std::nullopt;
    }
    Database &database = m_context.session.database();
    const LabelBooks books = booksForLabels(database, numbers);
    if (books.readFailed) {
        refuse(u"无法读取图书数据"_s);
        return std::nullopt;
    }
    if (books.labels.isEmpty()) {
        // Every number was unknown, so there is nothing to print; the notice lists them.
        refuse(unknownBooksText(books.unknown), m_numbers);
        return std::nullopt;
    }
    if (!books.unprintable.isEmpty()) {
        // One unprintable code stops the whole job, so no sheet comes out with a label missing
        // from the middle.
        refuse(unprintableCodesText(books.unprintable), m_numbers);
        return std::nullopt;
    }
    // The others are printed; the librarian learns which were left out
    // before the sheet comes out.
    if (!books.unknown.isEmpty()) {
        const QString leftOut = unknownBooksLeftOutText(books.unknown);
        m_status->setText(leftOut);
        m_context.dialogs.notify(leftOut, kNoticeTitle);
    }
    // The sheet in use is remembered for next time, only when it changed:
    // printing alone never touches the file.
    const LabelSheetChoice choice{m_stock->currentData().toString(), grid};
    if (readLabelSheetChoice(database) != choice)
        saveLabelSheetChoice(database, choice);
    // The start is shown from 1 but passed from 0: "第 5 枚" skips the first four labels of a partly
    // used sheet.
    return LabelJob{books.labels, grid, m_start->value() - 1};
}

std::optional<PrintingPage::CardJob> PrintingPage::cardJob()
{
    // Refreshed first, so the check below and the class read see the library as it is now.
    refreshClasses();
    if (m_class->count() == 0) {
        refuse(u"读者数据中没有读者"_s);
        return std::nullopt;
    }
    Database &database = m_context.session.database();
    const ClassCards readers = cardsOfClass(database, m_class->currentText());
    if (readers.readFailed) {
        refuse(u"无法读取读者数据"_s);
        return std::nullopt;
    }
    if (readers.cards.isEmpty()) {
        refuse(u"没有这个班别的读者："_s + m_class->currentText(), m_class);
        return std::nullopt;
    }
    if (!readers.unprintable.isEmpty()) {
        refuse(unprintableCodesText(readers.unprintable), m_class);
        return std::nullopt;
    }
    // The layout is the combo's item data, one of kCardsPerPageChoices.
    return CardJob{readers.cards, readSchoolName(database), m_perPage->currentData().toInt()};
}

void PrintingPage::preview(const std::function<void(QPrinter &)> &paint)
{
    // The printer lives only for this call, and the preview draws on it.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印预览"_s);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&paint](QPrinter *shown) { paint(*shown); });
    dialog.resize(900, 700);
    dialog.exec();
}

void PrintingPage::print(const std::function<void(QPrinter &)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Applied again after the dialog, so whatever it changed, the painting still gets a full A4
    // page measured from the paper's edge.
    setUpPrinter(printer);
    paint(printer);
}

void PrintingPage::savePdf(const QString &title,
                           const std::function<void(QPagedPaintDevice &)> &paint)
{
    QString path = m_choosePdf();
    if (path.isEmpty())
        return;
    // The extension test ignores case, so "标签.PDF" keeps its name and "标签" becomes "标签.pdf".
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    // A false result from writePdf is reported with the path, and the status line does not claim
    // the file was saved.
    if (!writePdf(path, title, paint)) {
        refuse(u"无法写入文件："_s + path);
        return;
    }
    m_status->setText(u"已存为 "_s + QDir::toNativeSeparators(path));
}

void PrintingPage::previewLabels()
{
    if (const std::optional<LabelJob> job = labelJob())
        preview([&job](QPrinter &printer) {
            paintLabels(printer, job->labels, job->grid, job->start);
        });
}

void PrintingPage::printLabels()
{
    if (const std::optional<LabelJob> job = labelJob())
        print([&job](QPrinter &printer) {
            paintLabels(printer, job->labels, job->grid, job->start);
        });
}

void PrintingPage::saveLabelsPdf()
{
    if (const std::optional<LabelJob> job = labelJob())
        savePdf(u"图书条码标签"_s, [&job](QPagedPaintDevice &device) {
            paintLabels(device, job->labels, job->grid, job->start);
        });
}

void PrintingPage::previewCards()
{
    if (const std::optional<CardJob> job = cardJob())
        preview([&job](QPrinter &printer) {
            // Cards are painted from the class, school name and layout read when the job was
            // built, even if the library changes while the preview is open.
            paintCards(printer, job->cards, job->school, job->perPage);
        });
}

void PrintingPage::printCards()
{
    if (const std::optional<CardJob> job = cardJob())
        print([&job](QPrinter &printer) {
            paintCards(printer, job->cards, job->school, job->perPage);
        });
}

void PrintingPage::saveCardsPdf()
{
    if (const std::optional<CardJob> job = cardJob())
        savePdf(u"借书证"_s, [&job](QPagedPaintDevice &device) {
            paintCards(device, job->cards, job->school, job->perPage);
        });
}

} // namespace songtao
