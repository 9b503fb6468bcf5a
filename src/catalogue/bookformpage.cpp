#include "catalogue/bookformpage.h"

#include "common/cleankey.h"
#include "store/bookstable.h"
#include "store/schema.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"保存"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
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

void BookFormDialog::save()
{
    if (m_save && m_save(values()))
        accept();
}

} // namespace songtao
