/*
 * The readers page holds a list of every reader with a search box and a class filter over it, a
 * form for viewing, adding, deleting and editing one reader, the new school year, and reader
 * import and export. fillReaderList reads the whole list once into m_allReaders, marks overdue
 * readers, refills the class filter and calls showMatches. showMatches filters that copy into the
 * table on each keystroke or filter change without reading the database again. m_formRecord keeps
 * the values the form last showed, so editSelectedReader can send them as seen values and
 * reloadForm can refresh or clear the form after each refill. Register operations return a
 * RegisterOutcome, and apply turns it into focus and refill.
 */
#include "readers/readerspage.h"

#include "circulation/duedates.h"
#include "circulation/loandisplay.h"
#include "common/cleankey.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/filechoice.h"
#include "common/numbertext.h"
#include "readers/readeredit.h"
#include "readers/readerregister.h"
#include "readers/schoolyear.h"
#include "readers/schoolyearpage.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "transfer/exports.h"
#include "transfer/readerimport.h"
#include "ui_readerspage.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"
#include "widgets/labelstatus.h"
#include "widgets/progressivetable.h"
#include "widgets/reporttextdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ReadersPage::ReadersPage(PageContext &context, QWidget *parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::ReadersPage>()),
      m_context(context),
      m_register(std::make_unique<ReaderRegister>(context.session.database(), context.dialogs))
{
    m_ui->setupUi(this);
    applyFormSettings(this);
    // Made after setupUi, since only then does the list view exist.
    m_readers = std::make_unique<ProgressiveTable>(m_ui->超级列表框_显示读者信息);

    connect(m_ui->按钮_刷新, &QPushButton::clicked, this, &ReadersPage::refresh);
    connect(m_ui->按钮_查看读者信息, &QPushButton::clicked, this, &ReadersPage::viewReader);
    // Deleting acts on the card in the go-to box, which a row selection fills.
    connect(m_ui->按钮_删除选中的读者, &QPushButton::clicked, this,
            [this] { apply(m_register->remove(m_ui->编辑框_转到借书证号->text())); });
    connect(m_ui->按钮_添加读者, &QPushButton::clicked, this, [this] {
        apply(m_register->add(m_ui->编辑框_班别->text(), m_ui->编辑框_姓名->text(),
                              m_ui->编辑框_借书证号_添加->text()));
    });
    connect(m_ui->超级列表框_显示读者信息->selectionModel(),
            &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
                // A cleared selection sends an invalid index, which leaves the form as it is.
                if (current.isValid())
                    rowSelected(current.row());
            });
    connect(m_ui->按钮选择读者信息文件, &QPushButton::clicked, this,
            &ReadersPage::chooseImportFile);
    connect(m_ui->按钮导入读者, &QPushButton::clicked, this, &ReadersPage::importReaders);
    connect(m_ui->按钮_导出读者数据, &QPushButton::clicked, this, &ReadersPage::exportReaders);
    // Each keystroke filters the list in memory; the database is not read.
    connect(m_ui->编辑框_查找读者, &QLineEdit::textChanged, this, &ReadersPage::showMatches);
    addUpkeepControls();
    letFormGrow();
}

// The reader list takes the room of a larger window; the group and the file
// rows under it stay under it, as wide as it is.
void ReadersPage::letFormGrow()
{
    growWithForm(this,
                 {
                     {u"超级列表框_显示读者信息"_s, Growth::Stretch, Growth::Stretch},
                     {u"分组框1"_s, Growth::Stretch, Growth::Follow},
                     {u"按钮选择读者信息文件"_s, Growth::Stay, Growth::Follow},
                     {u"编辑框读者信息文件路径"_s, Growth::Stretch, Growth::Follow},
                     {u"按钮导入读者"_s, Growth::Follow, Growth::Follow},
                     {u"透明标签20"_s, Growth::Stay, Growth::Follow},
                     {u"编辑框_读者数据文件名"_s, Growth::Stretch, Growth::Follow},
                     {u"按钮_导出读者数据"_s, Growth::Follow, Growth::Follow},
                     {u"标签_读者导出状态"_s, Growth::Stretch, Growth::Follow},
                 });
    // Inside the group the adding fields keep to its right end.
    QList<GrowthRule> rules;
    for (const QString &name : {u"透明标签7"_s, u"编辑框_班别"_s, u"透明标签8"_s, u"编辑框_姓名"_s,
                                u"透明标签9"_s, u"编辑框_借书证号_添加"_s, u"按钮_添加读者"_s})
        rules.append({name, Growth::Follow, Growth::Stay});
    growWithForm(m_ui->分组框1, rules);
}

void ReadersPage::addUpkeepControls()
{
    QWidget *group = m_ui->分组框1;
    // Placed at fixed pixel positions inside the group box.
    auto *classLabel = new QLabel(u"按班别"_s, group);
    classLabel->setObjectName(u"标签_班别筛选"_s);
    classLabel->setGeometry(300, 50, 52, 24);
    m_classFilter = new QComboBox(group);
    m_classFilter->setObjectName(u"下拉框_班别筛选"_s);
    m_classFilter->setGeometry(357, 50, 140, 24);
    // The empty data stands for every class, which filterReaders reads as no class filter.
    m_classFilter->addItem(u"全部班别"_s, QString());
    classLabel->setBuddy(m_classFilter);
    connect(m_classFilter, &QComboBox::currentIndexChanged, this, &ReadersPage::showMatches);

    m_editButton = new QPushButton(u"修改读者"_s, group);
    m_editButton->setObjectName(u"按钮_修改读者"_s);
    m_editButton->setGeometry(300, 82, 95, 24);
    m_editButton->setToolTip(
        u"把左边借书证号的读者改为右边的班别、姓名和借书证号；借书证号只在该读者没有未还图书时可改"_s);
    connect(m_editButton, &QPushButton::clicked, this, &ReadersPage::editSelectedReader);

    m_schoolYearButton = new QPushButton(u"新学年…"_s, group);
    m_schoolYearButton->setObjectName(u"按钮_新学年"_s);
    m_schoolYearButton->setGeometry(402, 82, 95, 24);
    connect(m_schoolYearButton, &QPushButton::clicked, this, &ReadersPage::startSchoolYear);
}

void ReadersPage::fillClassFilter()
{
    // The choice is read before clear() empties the box.
    const QString chosen = m_classFilter->currentData().toString();
    // Blocked so that clearing and refilling do not run showMatches for each change;
    // fillReaderList calls it once afterwards.
    const QSignalBlocker quiet(m_classFilter);
    m_classFilter->clear();
    m_classFilter->addItem(u"全部班别"_s, QString());
    for (const QString &className : readerClasses(m_allReaders)) {
        // Empty class names are left out, since empty data already stands for every class.
        if (!className.isEmpty())
            m_classFilter->addItem(className, className);
    }
    // A class that is gone (renamed, emptied) falls back to every class.
    const int index = chosen.isEmpty() ? 0 : m_classFilter->findData(chosen);
    // findData gives -1 for a class no longer listed, which std::max turns into 0, every class.
    m_classFilter->setCurrentIndex(std::max(index, 0));
}

void ReadersPage::editSelectedReader()
{
    // The reader changed is the one named in the go-to box; the boxes on the right hold the new
    // values.
    const QString card = m_ui->编辑框_转到借书证号->text();
    if (card.isEmpty()) {
        m_context.dialogs.notify(u"请先在列表中选中要修改的读者，或在“借书证号”中输入其借书证号"_s,
                                 kNoticeTitle);
        m_ui->编辑框_转到借书证号->setFocus();
        return;
    }
    const QString newCard = m_ui->编辑框_借书证号_添加->text().trimmed();
    // Asked only when the card number itself changes. A blank new card is not asked about, since
    // editReader refuses it as incomplete.
    if (!newCard.isEmpty() && newCard != card
        && !m_context.dialogs.confirm(
            u"确定要把借书证号 "_s + card + u" 改为 "_s + newCard + u" 吗？"_s, kWarningTitle))
        return;
    // All three values are sent as typed; editReader trims them.
    ReaderChange change{m_ui->编辑框_班别->text(),
                        m_ui->编辑框_姓名->text(),
                        m_ui->编辑框_借书证号_添加->text(),
                        {},
                        {}};
    // Seen values are sent only when the form last showed this same card, so a card typed by hand
    // is never checked for staleness.
    if (m_formRecord && m_formRecord->cardNumber == card) {
        change.seenClassName = m_formRecord->className;
        change.seenName = m_formRecord->name;
    }
    const ReaderEditOutcome outcome = editReader(m_context.session.database(), card, change);
    const bool changed = outcome.result == ReaderEditResult::Changed;
    m_context.dialogs.notify(outcome.message, kNoticeTitle,
                             changed || outcome.result == ReaderEditResult::Unchanged
                                 ? MessageIcon::Information
                                 : MessageIcon::Warning);
    if (changed) {
        // The trimmed values are shown, matching what editReader wrote, so m_formRecord agrees
        // with the stored record.
        showInForm(m_ui->编辑框_班别->text().trimmed(), m_ui->编辑框_姓名->text().trimmed(),
                   newCard);
        fillReaderList();
    } else if (outcome.result == ReaderEditResult::Stale) {
        // Forced, so the librarian's typing gives way to the stored values and the next try
        // compares against the current record.
        reloadForm(true);
        fillReaderList();
    }
}

void ReadersPage::showInForm(const QString &className, const QString &name,
                             const QString &cardNumber)
{
    // A longer value from an older file is shown whole, never cut short
    // by the boxes' cap and written back so.
    const auto show = [](QLineEdit *edit, const QString &text) {
        // For example, a 40-character name with a smaller cap raises the limit to 40 for this box
        // until the next value is shown.
        edit->setMaxLength(int(std::max(kMaxTextCharacters, text.size())));
        edit->setText(text);
    };
    show(m_ui->编辑框_班别, className);
    show(m_ui->编辑框_姓名, name);
    show(m_ui->编辑框_借书证号_添加, cardNumber);
    show(m_ui->编辑框_转到借书证号, cardNumber);
    // Remembered as the seen values for the next edit and as the card that reloadForm looks up.
    m_formRecord = FormRecord{className, name, cardNumber};
}

void ReadersPage::reloadForm(bool force)
{
    if (!m_formRecord)
        return;
    // Only the three edit boxes are compared; the go-to box is not.
    const bool edited = m_ui->编辑框_班别->text() != m_formRecord->className
        || m_ui->编辑框_姓名->text() != m_formRecord->name
        || m_ui->编辑框_借书证号_添加->text() != m_formRecord->cardNumber;
    // An unforced reload never overwrites what the librarian is typing.
    if (edited && !force)
        return;
    const std::optional<ReaderRecord> reader =
        lookupReader(m_context.session.database(), m_formRecord->cardNumber);
    // lookupReader gives nothing on a failed query as well, and then the form is cleared too.
    if (reader) {
        showInForm(reader->className, reader->name, reader->cardNumber);
        return;
    }
    // The reader is gone (deleted, a restore): nothing of them is shown.
    m_formRecord.reset();
    for (QLineEdit *field : {m_ui->编辑框_班别, m_ui->编辑框_姓名, m_ui->编辑框_借书证号_添加,
                             m_ui->编辑框_转到借书证号})
        field->clear();
}

void ReadersPage::startSchoolYear()
{
    Database &database = m_context.session.database();
    // Nothing means the read failed; an empty plan means there are no readers.
    const std::optional<QList<ClassMove>> plan = planSchoolYear(database);
    if (!plan) {
        m_context.dialogs.notify(u"读取读者数据失败"_s, kNoticeTitle, MessageIcon::Error);
        return;
    }
    if (plan->isEmpty()) {
        m_context.dialogs.notify(u"没有读者，无需升级班别"_s, kNoticeTitle);
        return;
    }
    SchoolYearDialog dialog(*plan, this);
    // The dialog may change the plan, so its version is applied rather than the one read here.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SchoolYearOutcome outcome =
        applySchoolYear(m_context.session, m_context.clock, dialog.plan());
    m_context.dialogs.notify(outcome.message, kNoticeTitle,
                             outcome.applied ? MessageIcon::Information : MessageIcon::Warning);
    if (!outcome.applied)
        return;
    // Refilled before the graduates question, so the list already shows the new classes.
    fillReaderList();

    const std::optional<GraduatesOutcome> graduates = findGraduates(database);
    // Nothing is asked when the read failed or there are no graduates at all.
    if (!graduates || (graduates->deleted == 0 && graduates->kept.isEmpty()))
        return;
    QString question =
        u"有 "_s + integerText(graduates->deleted) + u" 名毕业读者没有未还图书，要删除他们吗？"_s;
    if (!graduates->kept.isEmpty())
        question += u"\n另有 "_s + integerText(graduates->kept.size())
            + u" 名毕业读者仍有图书未还，无论如何都会保留。"_s;
    if (graduates->deleted == 0) {
        // With no one to delete, only the second line is shown. For deleted 0 and kept 3, section
        // gives "另有 3 名毕业读者仍有图书未还…".
        m_context.dialogs.notify(question.section(u'\n', 1), kNoticeTitle);
        return;
    }
    if (!m_context.dialogs.confirm(question, kWarningTitle))
        return;
    const GraduatesOutcome deleted = deleteGraduates(database);
    m_context.dialogs.notify(deleted.message, kNoticeTitle,
                             deleted.done ? MessageIcon::Information : MessageIcon::Error);
    fillReaderList();
}

ReadersPage::~ReadersPage() = default;

void ReadersPage::fillReaderList()
{
    Database &database = m_context.session.database();
    std::optional<QList<ReaderListRow>> rows = readReaderList(database);
    // A failed read leaves an empty list, and the table shows no rows.
    m_allReaders = rows ? std::move(*rows) : QList<ReaderListRow>();
    // A reader with a book past its due date stands out, as overdue loans do
    // in the loan lists.
    const QDate today = m_context.clock.now().date();
    const DueDates dueDates = readDueDates(database);
    for (ReaderListRow &row : m_allReaders) {
        // An empty booksOut means the marker was cleared, so the reader has nothing to check for
        // overdue.
        if (row.booksOut.isEmpty())
            continue;
        // A record carrying only the loan fields, which is what loanRows reads here.
        ReaderRecord reader;
        reader.bookNumbers = row.booksOut;
        reader.lendingDates = row.lendingDates;
        reader.cardNumber = row.cardNumber;
        const QList<LoanRow> loans = loanRows(reader, today, dueDates);
        row.overdue = std::any_of(loans.cbegin(), loans.cend(), isOverdue);
    }
    // When the read gives nothing, which includes an empty table, the count keeps its earlier
    // text.
    if (rows)
        m_ui->透明标签_当前读者数量->setText(readerCountText(m_allReaders.size()));
    // The filter is filled before showMatches so the restored class applies. reloadForm runs last
    // so the form matches the new list.
    fillClassFilter();
    showMatches();
    reloadForm(false);
}

void ReadersPage::showMatches()
{
    m_readers->clear();
    const QList<ReaderListRow> shown =
        filterReaders(m_allReaders, m_ui->编辑框_查找读者->text(),
                      m_classFilter ? m_classFilter->currentData().toString() : QString());
    for (const ReaderListRow &row : shown) {
        m_readers->append(
            {integerText(row.number), row.className, row.name, row.cardNumber, row.booksOut});
    }
    m_readers->finish();
    // The highlight is set after finish, by position; row i of the table is shown[i].
    for (int i = 0; i < shown.size(); ++i)
        m_readers->model().setHighlighted(i, shown[i].overdue);
}

void ReadersPage::refresh()
{
    // Disabled while the list is read, so repeated clicks do not start another refill.
    m_ui->按钮_刷新->setEnabled(false);
    fillReaderList();
    m_ui->按钮_刷新->setEnabled(true);
}

void ReadersPage::rowSelected(int row)
{
    const TextTableModel &model = m_readers->model();
    // Column 0 is the list number; columns 1 to 3 hold class, name and card number.
    showInForm(model.text(row, 1), model.text(row, 2), model.text(row, 3));
}

void ReadersPage::viewReader()
{
    RegisterOutcome outcome;
    const auto reader = m_register->view(m_ui->编辑框_转到借书证号->text(), outcome);
    if (reader)
        showInForm(reader->className, reader->name, reader->cardNumber);
    // Applied after the form is filled, so a refill can run reloadForm against the reader just
    // shown.
    apply(outcome);
}

void ReadersPage::apply(const RegisterOutcome &outcome)
{
    if (outcome.focusCardBox)
        m_ui->编辑框_转到借书证号->setFocus();
    if (outcome.refillList)
        fillReaderList();
}

void ReadersPage::chooseImportFile()
{
    // The dialog starts in the session's data folder; a cancel returns an empty path and the box
    // keeps its text.
    const QString path = chooseFileOf(m_context.dialogs, FileKind::ReaderWorkbook,
                                      FileChoiceMode::Open, m_context.session.dataFolder());
    if (!path.isEmpty())
        m_ui->编辑框读者信息文件路径->setText(path);
}

void ReadersPage::importReaders()
{
    // Re-enabled on both the empty-path return and after the import.
    m_ui->按钮导入读者->setEnabled(false);
    const QString path = m_ui->编辑框读者信息文件路径->text();
    if (path.isEmpty()) {
        m_ui->按钮导入读者->setEnabled(true);
        m_context.dialogs.notify(u"未指定读者信息文件"_s, kNoticeTitle);
        return;
    }
    const ImportReport report =
        songtao::importReaders(m_context.session.database(), m_context.dialogs, path);
    // Refilled whatever the result, since some readers may have been written before a failure.
    fillReaderList();
    m_ui->按钮导入读者->setEnabled(true);
    // The summary box named the first few; the whole list can be kept.
    const QStringList lines = importReportLines(report, u"借书证号"_s);
    // The dialog is opened only when the import ran and some lines were not imported; open returns
    // at once.
    if (report.result == ImportResult::Imported && !lines.isEmpty()) {
        auto *list = new ReportTextDialog(u"读者导入结果"_s,
                                          u"共导入 "_s + QString::number(report.imported)
                                              + u" 个读者信息；以下 "_s
                                              + QString::number(lines.size()) + u" 项未导入："_s,
                                          lines, importReportPath(path), this);
        list->open();
    }
}

void ReadersPage::exportReaders()
{
    m_ui->按钮_导出读者数据->setEnabled(false);
    LabelStatus status(m_ui->标签_读者导出状态, m_ui->编辑框_读者数据文件名);
    // The export is dated from the page's clock and goes to the session's data folder.
    songtao::exportReaders(m_context.session.database(), m_context.dialogs, status,
                           {m_context.clock.now().date(), m_context.session.dataFolder()});
    m_ui->按钮_导出读者数据->setEnabled(true);
}

} // namespace songtao
