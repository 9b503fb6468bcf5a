#include "catalogue/bookformpage.h"

#include "catalogue/isbnfill.h"
#include "common/cleankey.h"
#include "store/bookstable.h"
#include "store/schema.h"

#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

BookFormDialog::BookFormDialog(const QString &title, const QStringList &values, SaveStep save,
                               QWidget *parent)
    : QDialog(parent), m_save(std::move(save))
{
    setObjectName(u"图书表单"_s);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const QStringList &names = bookColumns();
    // Two columns of eight, in the table's order, read down then across.
    for (int i = 0; i < kBookFieldCount; ++i) {
        auto *edit = new QLineEdit(values.value(i), this);
        edit->setObjectName(u"编辑框_"_s + names.at(i));
        edit->setMinimumWidth(180);
        // Nothing longer is stored; a longer value from an older file is
        // shown whole (the save then says which column is too long).
        edit->setMaxLength(int(std::max(kMaxTextCharacters, values.value(i).size())));
        auto *label = new QLabel(
            names.at(i) + (i == fieldIndex(BookField::BookNumber) ? u"（必填）"_s : QString()),
            this);
        label->setBuddy(edit);
        const int row = i % 8;
        const int column = (i / 8) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        m_fields << edit;
    }
    layout->addLayout(grid);
    auto *note = new QLabel(u"图书编号不能为“0”；各项都不能含“|”或“,”。"_s, this);
    layout->addWidget(note);
    m_asking = new QLabel(u"正在向编目服务器查询，可以点“取消查询”停止……"_s, this);
    m_asking->setObjectName(u"标签_正在查询"_s);
    m_asking->hide();
    layout->addWidget(m_asking);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_saveButton = buttons->button(QDialogButtonBox::Ok);
    m_saveButton->setText(u"保存"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    m_lookupButton = buttons->addButton(u"按ISBN查询"_s, QDialogButtonBox::ActionRole);
    m_lookupButton->setObjectName(u"按钮_按ISBN查询"_s);
    m_lookupButton->setAutoDefault(false);
    m_lookupButton->setToolTip(u"按条形码中的 ISBN 向编目服务器查询，填入表单"_s);
    m_lookupButton->hide();
    connect(m_lookupButton, &QPushButton::clicked, this, &BookFormDialog::lookUp);
    connect(buttons, &QDialogButtonBox::accepted, this, &BookFormDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_fields.at(fieldIndex(BookField::BookNumber))->setFocus();
}

QStringList BookFormDialog::values() const
{
    QStringList values;
    for (const QLineEdit *edit : m_fields)
        values << edit->text().trimmed();
    return values;
}

BookFormDialog::~BookFormDialog()
{
    // A question still out is answered to nobody: no further server asked.
    if (m_lookupCancelled)
        m_lookupCancelled->store(true);
}

void BookFormDialog::setLookupSteps(LookupSteps lookup)
{
    m_lookup = std::move(lookup);
    m_lookupButton->setVisible(bool(m_lookup.ask));
    m_fields.at(fieldIndex(BookField::Barcode))->installEventFilter(this);
}

bool BookFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A scanner ends the ISBN with Enter, which would otherwise save the
    // empty form and be refused for its missing number.
    if (m_lookup.ask && watched == m_fields.at(fieldIndex(BookField::Barcode))
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && (isLookingUp() || looksUpOnEnter(values()))) {
            if (!isLookingUp())
                lookUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BookFormDialog::lookUp()
{
    if (isLookingUp()) {
        cancelLookUp();
        return;
    }
    if (!m_lookup.ask || !m_lookup.fill)
        return;
    const std::optional<IsbnQuestion> question = m_lookup.ask(values());
    if (!question)
        return;
    // The servers take up to their timeout each, in calls that block: they
    // are asked on a pool thread, which touches nothing of the window.
    auto promise = std::make_shared<QPromise<LookupOutcome>>();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_lookupCancelled = cancelled;
    m_lookupWatcher = new QFutureWatcher<LookupOutcome>(this);
    QFutureWatcher<LookupOutcome> *watcher = m_lookupWatcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, question = *question] {
        if (watcher != m_lookupWatcher)
            return;
        const LookupOutcome outcome =
            watcher->future().resultCount() > 0 ? watcher->result() : LookupOutcome{};
        m_lookupWatcher = nullptr;
        m_lookupCancelled.reset();
        watcher->deleteLater();
        showAsking(false);
        if (const std::optional<QStringList> filled = m_lookup.fill(values(), question, outcome))
            showFilled(*filled);
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, cancelled, isbn = question->isbn,
                                          servers = question->servers,
                                          timeout = m_lookup.timeoutSeconds] {
        promise->start();
        promise->addResult(lookUpIsbn(isbn, servers, timeout, cancelled.get()));
        promise->finish();
    });
    showAsking(true);
}

void BookFormDialog::cancelLookUp()
{
    if (!m_lookupWatcher)
        return;
    m_lookupCancelled->store(true);
    m_lookupCancelled.reset();
    // Its answer, when it comes, goes nowhere.
    m_lookupWatcher->disconnect(this);
    m_lookupWatcher->deleteLater();
    m_lookupWatcher = nullptr;
    showAsking(false);
}

void BookFormDialog::showAsking(bool asking)
{
    m_lookupButton->setText(asking ? u"取消查询"_s : u"按ISBN查询"_s);
    m_asking->setVisible(asking);
    // The answer is for the barcode asked, and fills the form: neither the
    // barcode changed nor the form saved meanwhile.
    m_fields.at(fieldIndex(BookField::Barcode))->setReadOnly(asking);
    m_saveButton->setEnabled(!asking);
}

void BookFormDialog::showFilled(const QStringList &filled)
{
    for (int i = 0; i < kBookFieldCount; ++i)
        m_fields.at(i)->setText(filled.value(i));
    // The librarian confirms with the number the library gives the copy.
    QLineEdit *number = m_fields.at(fieldIndex(BookField::BookNumber));
    number->setFocus();
    number->selectAll();
}

void BookFormDialog::save()
{
    if (m_save && m_save(values()))
        accept();
}

} // namespace songtao
