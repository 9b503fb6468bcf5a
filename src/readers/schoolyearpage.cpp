/*
 * Shows a school-year plan as a four-column table where only the new-class column can be edited,
 * and reads the edits back into a copy of the plan. Table rows follow the plan's order, so row n
 * is plan entry n. This lets plan() pair each cell with its ClassMove and keep the other fields
 * from the stored copy.
 */
#include "readers/schoolyearpage.h"

#include "common/numbertext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Column indexes in the order of the header labels set below.
enum Column { From, To, Readers, BooksOut };

// A display-only cell: the editable flag is cleared and the text stays.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

SchoolYearDialog::SchoolYearDialog(const QList<ClassMove> &plan, QWidget *parent)
    : QDialog(parent), m_plan(plan)
{
    setObjectName(u"新学年"_s);
    setWindowTitle(u"新学年"_s);
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(
        u"各班升级后的班别如下，可直接修改“新班别”一栏（双击或按 F2）。最高年级升为“毕业”；"
        "黄色的班别不符合已知的命名规则，保持不变。\n应用前会先备份数据库；借阅报表保持不变。"_s,
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_table = new QTableWidget(int(plan.size()), 4, this);
    m_table->setObjectName(u"表格_班别升级"_s);
    m_table->setHorizontalHeaderLabels({u"原班别"_s, u"新班别"_s, u"人数"_s, u"在借数量"_s});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // AnyKeyPressed lets typing over a selected cell start an edit without a double-click.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < plan.size(); ++row) {
        const ClassMove &move = plan[row];
        m_table->setItem(row, From, fixedItem(move.from));
        auto *to = new QTableWidgetItem(move.to);
        // Unrecognised lines keep their old class, are shown highlighted, and stay editable.
        if (!move.recognised) {
            to->setBackground(QColor(255, 240, 150));
            to->setToolTip(u"不符合已知的命名规则，保持不变；可手工修改"_s);
        }
        m_table->setItem(row, To, to);
        m_table->setItem(row, Readers, fixedItem(integerText(move.readers)));
        m_table->setItem(row, BooksOut, fixedItem(integerText(move.booksOut)));
    }
    // Selecting the first new-class cell lets the librarian type the first change at once.
    if (!plan.isEmpty())
        m_table->setCurrentCell(0, To);
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"应用"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QList<ClassMove> SchoolYearDialog::plan() const
{
    QList<ClassMove> plan = m_plan;
    for (int row = 0; row < plan.size(); ++row) {
        // Each row has a To item from the constructor, so item() is never null here. A cell
        // cleared by hand gives an empty class, which applySchoolYear refuses.
        const QString to = m_table->item(row, To)->text().trimmed();
        // An untouched line keeps its class exactly, blanks and all.
        if (to != plan[row].to.trimmed())
            plan[row].to = to;
    }
    return plan;
}

} // namespace songtao
