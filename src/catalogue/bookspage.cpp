/*
 * The books page imports books from a workbook or a MARC file, previews a workbook's first two
 * rows, exports the catalogue, and adds, changes or deletes one book by its book number. The
 * single-book row is built in code by addBookRow; add and change open a BookFormDialog whose save
 * step is store(), with the ISBN lookup steps from isbnLookupSteps(). store() checks the barcode
 * as an ISBN, asks before keeping a bad one, and saves, asking again when the book number is
 * already taken. After a save the number box holds the saved number, ready for a change or a
 * delete.
 */
#include "catalogue/bookspage.h"

#include "catalogue/bookedit.h"
#include "catalogue/bookformpage.h"
#include "catalogue/isbnfill.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "records/isbn.h"
#include "records/lookupservers.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "transfer/bookimport.h"
#include "transfer/exports.h"
#include "transfer/marcimport.h"
#include "ui_bookspage.h"
#include "widgets/columnfit.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"
#include "widgets/labelstatus.h"
#include "widgets/reporttextdialog.h"
#include "workbook/preview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {
// The preview shows columns A to Z, headed as a spreadsheet's columns.
constexpr int kPreviewColumns = 26;
}

BooksPage::BooksPage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::BooksPage>()), m_context(context)
{
    // The form's widgets exist only after setupUi, so it comes before every connect.
    m_ui->setupUi(this);
    applyFormSettings(this);
    connect(m_ui->按钮_选择图书数据文件, &QPushButton::clicked, this, &BooksPage::chooseAndPreview);
    connect(m_ui->按钮_导入图书, &QPushButton::clicked, this, &BooksPage::importBooks);
    connect(m_ui->按钮_导出图书数据, &QPushButton::clicked, this, &BooksPage::exportBooks);
    // This row sits at fixed coordinates and is absent from the growth list below, so it stays put
    // as the page resizes.
    addBookRow();
    keepColumnsWhole(m_ui->超级列表框示例);
    // The sample keeps its height: the file's preview takes the room.
    growWithForm(this,
                 {
                     {u"超级列表框示例"_s, Growth::Stretch, Growth::Stay},
                     {u"透明标签5"_s, Growth::Centre, Growth::Stay},
                     {u"编辑框_图书文件路径"_s, Growth::Stretch, Growth::Stay},
                     {u"按钮_导入图书"_s, Growth::Follow, Growth::Stay},
                     {u"超级列表框_图书文件预览"_s, Growth::Stretch, Growth::Stretch},
                     {u"透明标签6"_s, Growth::Centre, Growth::Centre},
                     {u"透明标签19"_s, Growth::Stay, Growth::Follow},
                     {u"编辑框_图书数据文件名"_s, Growth::Stretch, Growth::Follow},
                     {u"按钮_导出图书数据"_s, Growth::Follow, Growth::Follow},
                     {u"标签_图书导入状态"_s, Growth::Stretch, Growth::Follow},
                 });
}

void BooksPage::addBookRow()
{
    auto *label = new QLabel(u"图书编号"_s, this);
    label->setObjectName(u"标签_维护图书编号"_s);
    label->setGeometry(5, 188, 60, 30);
    m_bookNumber = new QLineEdit(this);
    m_bookNumber->setObjectName(u"编辑框_维护图书编号"_s);
    m_bookNumber->setGeometry(68, 188, 120, 30);
    m_bookNumber->setPlaceholderText(u"要修改或删除的"_s);
    label->setBuddy(m_bookNumber);
    // Every button sits on the number box's line, 96 wide; lefts 196, 298 and 400 leave 6 pixels
    // between them.
    const auto button = [this](const QString &name, const QString &text, int left) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(left, 188, 96, 30);
        return b;
    };
    connect(button(u"按钮_添加图书"_s, u"添加图书…"_s, 196), &QPushButton::clicked, this,
            &BooksPage::addOneBook);
    connect(button(u"按钮_修改图书"_s, u"修改图书…"_s, 298), &QPushButton::clicked, this,
            &BooksPage::changeOneBook);
    connect(button(u"按钮_删除图书"_s, u"删除图书"_s, 400), &QPushButton::clicked, this,
            &BooksPage::deleteOneBook);
    // Enter in the number box opens the change form, as its button does.
    connect(m_bookNumber, &QLineEdit::returnPressed, this, &BooksPage::changeOneBook);
}

bool BooksPage::store(const QString &bookNumber, QStringList values, const QStringList &seen)
{
    // An ISBN is kept without its hyphens; a wrong check digit is most often
    // a typing slip, but an old book may truly carry one.
    const IsbnCheck isbn = checkIsbn(values.at(fieldIndex(BookField::Barcode)));
    // Declining keeps the form open, since the save step returns false.
    if (isbn.isBadIsbn()
        && !m_context.dialogs.confirm(badIsbnMessage(isbn.stored) + u"。\n仍然按此保存吗？"_s,
                                      kWarningTitle))
        return false;
    // The form of the ISBN checkIsbn gives back is what gets saved.
    values[fieldIndex(BookField::Barcode)] = isbn.stored;
    Database &database = m_context.session.database();
    // An empty book number means a new book. values is captured by reference, so a second run
    // saves the same corrected ISBN.
    const auto run = [&](bool confirmed) {
        return bookNumber.isEmpty() ? addBook(database, values, confirmed)
                                    : changeBook(database, bookNumber, values, confirmed, &seen);
    };
    BookEditOutcome outcome = run(false);
    // Only a taken book number earns a second, confirmed run; any other result goes straight to
    // the notice.
    if (outcome.result == BookEditResult::NumberExists) {
        if (!m_context.dialogs.confirm(outcome.message, kWarningTitle))
            return false;
        outcome = run(true);
    }
    const bool done = outcome.result == BookEditResult::Done;
    // Success or failure, the message is shown; a failure returns false so the form stays open for
    // the value to be put right.
    m_context.dialogs.notify(outcome.message, kNoticeTitle,
                             done ? MessageIcon::Information : MessageIcon::Warning);
    if (done)
        m_bookNumber->setText(values.at(fieldIndex(BookField::BookNumber)));
    return done;
}

BookFormDialog::LookupSteps BooksPage::isbnLookupSteps()
{
    BookFormDialog::LookupSteps steps;
    // The servers are read from the database on each lookup, so a change to them counts from the
    // next question.
    steps.ask = [this](const QStringList &values) -> std::optional<IsbnQuestion> {
        const std::optional<QList<LookupServer>> servers =
            readLookupServers(m_context.session.database());
        if (!servers) {
            m_context.dialogs.notify(u"无法读取系统设置"_s, kNoticeTitle, MessageIcon::Error);
            return std::nullopt;
        }
        IsbnQuestion question = isbnQuestion(values, *servers);
        // The refusal is shown here; no question tells the dialog not to ask the servers.
        if (question.refusal) {
            m_context.dialogs.notify(question.refusal->message, kNoticeTitle, MessageIcon::Warning);
            return std::nullopt;
        }
        return question;
    };
    steps.fill = [this](const QStringList &values, const IsbnQuestion &question,
                        const LookupOutcome &outcome) -> std::optional<QStringList> {
        // Only a filled answer replaces the form's values; otherwise the form stays as it is and
        // any message is shown.
        const IsbnFill fill = fillFromAnswer(values, question, outcome, m_context.dialogs);
        if (fill.result == IsbnFillResult::Filled)
            return fill.values;
        if (!fill.message.isEmpty())
            m_context.dialogs.notify(fill.message, kNoticeTitle, MessageIcon::Warning);
        return std::nullopt;
    };
    return steps;
}

void BooksPage::addOneBook()
{
    // An empty book number and an empty seen list make store() add a new book.
    BookFormDialog form(
        u"添加图书"_s, {}, [this](const QStringList &values) { return store({}, values, {}); },
        this);
    form.setLookupSteps(isbnLookupSteps());
    form.exec();
}

void BooksPage::changeOneBook()
{
    const QString number = m_bookNumber->text().trimmed();
    if (number.isEmpty()) {
        m_context.dialogs.notify(u"请输入要修改的图书编号"_s, kNoticeTitle);
        m_bookNumber->setFocus();
        return;
    }
    // A failed query and no such book get the same notice.
    std::optional<TableRows> rows = BooksTable(m_context.session.database()).withBookNumber(number);
    if (!rows || !rows->next()) {
        m_context.dialogs.notify(u"没有图书编号为 "_s + number + u" 的图书"_s, kNoticeTitle);
        return;
    }
    // Saved only over the book as the form was filled: an import or another
    // program may change it while the form is open.
    const QStringList seen = rows->values();
    BookFormDialog form(
        u"修改图书 "_s + number, seen,
        [this, number, seen](const QStringList &values) { return store(number, values, seen); },
        this);
    form.setLookupSteps(isbnLookupSteps());
    // The query's rows are let go before the modal form runs.
    rows.reset();
    form.exec();
}

void BooksPage::deleteOneBook()
{
    const QString number = m_bookNumber->text().trimmed();
    if (number.isEmpty()) {
        m_context.dialogs.notify(u"请输入要删除的图书编号"_s, kNoticeTitle);
        m_bookNumber->setFocus();
        return;
    }
    // Nothing is deleted without a confirmation.
    if (!m_context.dialogs.confirm(u"确定要删除图书编号为 "_s + number + u" 的图书吗？"_s,
                                   kWarningTitle))
        return;
    const BookEditOutcome outcome = deleteBook(m_context.session.database(), number);
    m_context.dialogs.notify(outcome.message, kNoticeTitle,
                             outcome.result == BookEditResult::Done ? MessageIcon::Information
                                                                    : MessageIcon::Warning);
}

BooksPage::~BooksPage() = default;

void BooksPage::prepareImportPreview()
{
    QTableWidget *preview = m_ui->超级列表框_图书文件预览;
    preview->setShowGrid(true);
    preview->setColumnCount(kPreviewColumns);
    for (int column = 0; column < kPreviewColumns; ++column) {
        // Column 0 gets A, column 25 gets Z.
        auto *header = new QTableWidgetItem(QString(QChar(u'A' + column)));
        header->setTextAlignment(Qt::AlignCenter);
        preview->setHorizontalHeaderItem(column, header);
        preview->setColumnWidth(column, 90);
    }
    keepColumnsWhole(preview);
}

void BooksPage::chooseAndPreview()
{
    const QString path = chooseFileOf(m_context.dialogs, FileKind::BookWorkbook,
                                      FileChoiceMode::OpenBooks, m_context.session.dataFolder());
    // A cancelled choice leaves the path box and the preview as they were.
    if (path.isEmpty())
        return;
    m_ui->编辑框_图书文件路径->setText(path);

    const QList<QStringList> cells = readFirstSheetPreview(path);
    QTableWidget *preview = m_ui->超级列表框_图书文件预览;
    // Dropping to zero rows first removes the previous file's items; a cell missing from the file
    // shows empty, since value() gives an empty string.
    preview->setRowCount(0);
    preview->setRowCount(2);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < kPreviewColumns; ++column) {
            auto *item = new QTableWidgetItem(cells.value(row).value(column));
            item->setTextAlignment(Qt::AlignCenter);
            preview->setItem(row, column, item);
        }
    }
}

void BooksPage::importBooks()
{
    // The button is off while the import runs and comes back on whatever its result.
    m_ui->按钮_导入图书->setEnabled(false);
    LabelStatus status(m_ui->标签_图书导入状态);
    const QString path = m_ui->编辑框_图书文件路径->text();
    // A MARC file (by its name) is read as records, anything else as a
    // workbook; both end in the same list of what was left out.
    const ImportReport report = isMarcFileName(path)
        ? importMarc(m_context.session, m_context.dialogs, m_context.clock, path, {}, status)
        : songtao::importBooks(m_context.session, m_context.dialogs, m_context.clock, path, status);
    m_ui->按钮_导入图书->setEnabled(true);
    // Anything but a finished import ends without a summary.
    if (report.result != ImportResult::Imported)
        return;
    // What the import did: its count, and every row left out and why.
    const QString summary = u"共导入 "_s + QString::number(report.imported) + u" 本图书"_s;
    const QStringList lines = importReportLines(report, u"图书编号"_s);
    // With nothing left out, a plain notice is enough; otherwise the lines go to a list that can
    // be saved beside the imported file.
    if (lines.isEmpty()) {
        m_context.dialogs.notify(summary, kNoticeTitle);
        return;
    }
    auto *list = new ReportTextDialog(u"图书导入结果"_s,
                                      summary + u"；以下 "_s + QString::number(lines.size())
                                          + u" 行未导入："_s,
                                      lines, importReportPath(path), this);
    // open() shows the list window-modal and returns at once; the page, as its parent, deletes it.
    list->open();
}

void BooksPage::exportBooks()
{
    m_ui->按钮_导出图书数据->setEnabled(false);
    LabelStatus status(m_ui->标签_图书导入状态, m_ui->编辑框_图书数据文件名);
    // Today's date and the data folder go with the export.
    songtao::exportBooks(m_context.session.database(), m_context.dialogs, status,
                         {m_context.clock.now().date(), m_context.session.dataFolder()});
    m_ui->按钮_导出图书数据->setEnabled(true);
}

} // namespace songtao
