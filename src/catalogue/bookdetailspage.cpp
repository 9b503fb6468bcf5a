/*
 * Shows one book's catalogue fields and its lending history in a read-only dialog. loanHistory
 * asks the lending report for the book's rows in four columns and collects them as lists of text.
 * The dialog lays the fields out as selectable labels and the history in a table backed by
 * TextTableModel.
 */
#include "catalogue/bookdetailspage.h"

#include "store/reporttable.h"
#include "store/schema.h"
#include "widgets/texttablemodel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QList<QStringList> loanHistory(Database &database, const QString &bookNumber)
{
    std::optional<TableRows> rows = ReportTable(database).historyOf(
        bookNumber, {column::kYear, column::kBorrower, column::kLentOn, column::kReturnedOn});
    QList<QStringList> history;
    // When the report cannot be read, rows stays empty, the loop never runs and the result is an
    // empty list.
    while (rows && rows->next())
        history.append(rows->values());
    return history;
}

BookDetailsDialog::BookDetailsDialog(Database &database, const BookListRow &book, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"图书详情"_s);
    setWindowTitle(u"图书详情 - "_s + book.title);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto addLine = [&](const QString &caption, const QString &text) {
        auto *value = new QLabel(text, this);
        // Selectable, so a title or number can be copied, but never editable.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, value);
    };
    addLine(u"书名："_s, book.title);
    addLine(u"著译者："_s, book.author);
    addLine(u"图书编号："_s, book.bookNumber);
    addLine(u"书架名称："_s, book.shelf);
    addLine(u"状态："_s, book.state);
    addLine(u"应还日期："_s, book.dueDate);
    layout->addLayout(form);

    layout->addWidget(new QLabel(u"借阅记录："_s, this));
    auto *model = new TextTableModel({{u"年份"_s, 50},
                                      {u"借阅者（班别－姓名）"_s, 160},
                                      {u"借书日期"_s, 100},
                                      {u"还书日期"_s, 100}},
                                     this);
    model->appendRows(loanHistory(database, book.bookNumber));
    auto *history = new QTableView(this);
    history->setObjectName(u"借阅记录"_s);
    history->setModel(model);
    history->verticalHeader()->hide();
    history->setSelectionBehavior(QAbstractItemView::SelectRows);
    history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column widths come from the model's column list, so each heading and its width are set in
    // one place.
    for (int i = 0; i < model->columnCount(); ++i)
        history->setColumnWidth(i, model->columns().at(i).width);
    layout->addWidget(history);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it closes the dialog the same way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 420);
}

} // namespace songtao
