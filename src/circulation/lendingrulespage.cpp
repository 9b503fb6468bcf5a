/*
 * A modal dialog that edits the lending rules and the school name stored in the library's file.
 * The constructor loads the current values into spin boxes, a check box and a line edit whose
 * ranges match the ones readLendingRules accepts, so a value it returns is never clamped by a box.
 * accept() builds a LendingRules from the widgets and saves it only when it differs from what is
 * stored, then does the same for the school name. A failure at either step shows a notice and
 * keeps the dialog open.
 */
#include "circulation/lendingrulespage.h"

#include "common/dialogs.h"
#include "session/schoolname.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

LendingRulesPage::LendingRulesPage(Database &database, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_dialogs(dialogs),
      m_period(new QSpinBox(this)),
      m_maxBooks(new QSpinBox(this)),
      m_overdueMayBorrow(new QCheckBox(u"有超期未还图书的读者可以借书"_s, this)),
      m_readerIdle(new QSpinBox(this)),
      m_renewals(new QSpinBox(this)),
      m_holdDays(new QSpinBox(this)),
      m_schoolName(new QLineEdit(this))
{
    setWindowTitle(u"借阅规则"_s);
    setObjectName(u"借阅规则"_s);
    // The stored rules, or their defaults where none were stored or readable, fill every box
    // below.
    const LendingRules rules = readLendingRules(database);

    m_period->setObjectName(u"数值框_借期天数"_s);
    m_period->setRange(1, kMaxLoanPeriodDays);
    m_period->setSuffix(u" 天"_s);
    m_period->setValue(rules.loanPeriodDays);
    m_maxBooks->setObjectName(u"数值框_每人最多借书数"_s);
    m_maxBooks->setRange(0, 9999);
    // The special value text shows at the box's minimum, so 0 reads "不限", the same value
    // LendingRules treats as no limit.
    m_maxBooks->setSpecialValueText(u"不限"_s);
    m_maxBooks->setSuffix(u" 本"_s);
    m_maxBooks->setValue(rules.maxBooks);
    m_overdueMayBorrow->setObjectName(u"选择框_超期可借"_s);
    m_overdueMayBorrow->setChecked(rules.overdueMayBorrow);
    m_readerIdle->setObjectName(u"数值框_扫码读者保持秒数"_s);
    m_readerIdle->setRange(kMinReaderIdleSeconds, kMaxReaderIdleSeconds);
    m_readerIdle->setSuffix(u" 秒"_s);
    m_readerIdle->setValue(rules.readerIdleSeconds);
    m_renewals->setObjectName(u"数值框_续借次数"_s);
    m_renewals->setRange(0, kMaxRenewals);
    // At 0 the box shows "不可续借", the value LendingRules treats as no renewals.
    m_renewals->setSpecialValueText(u"不可续借"_s);
    m_renewals->setSuffix(u" 次"_s);
    m_renewals->setValue(rules.renewals);
    m_holdDays->setObjectName(u"数值框_预约保留天数"_s);
    m_holdDays->setRange(1, kMaxHoldDays);
    m_holdDays->setSuffix(u" 天"_s);
    m_holdDays->setValue(rules.holdDays);
    m_schoolName->setObjectName(u"编辑框_学校名称"_s);
    m_schoolName->setMaxLength(60);
    m_schoolName->setText(readSchoolName(database));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QFormLayout(this);
    layout->addRow(u"借期天数："_s, m_period);
    layout->addRow(u"每人最多可借："_s, m_maxBooks);
    layout->addRow(m_overdueMayBorrow);
    layout->addRow(u"每次借阅可续借："_s, m_renewals);
    layout->addRow(u"预约图书保留："_s, m_holdDays);
    layout->addRow(u"扫码借还时读者保持："_s, m_readerIdle);
    layout->addRow(u"学校名称："_s, m_schoolName);
    layout->addRow(buttons);
    // The period box starts with focus and its text selected, so typing a number replaces the old
    // one at once.
    m_period->setFocus();
    m_period->selectAll();
}

void LendingRulesPage::edit(Database &database, Dialogs &dialogs, QWidget *parent)
{
    // The page lives on the stack only while exec() runs; all saving happens in accept(), so
    // nothing needs to follow exec().
    LendingRulesPage page(database, dialogs, parent);
    page.exec();
}

void LendingRulesPage::accept()
{
    // Aggregate initialisation follows the field order of LendingRules: period, max books,
    // overdue, idle seconds, renewals, hold days. Reordering either side would silently swap
    // values of the same type.
    const LendingRules rules{
        m_period->value(),     m_maxBooks->value(), m_overdueMayBorrow->isChecked(),
        m_readerIdle->value(), m_renewals->value(), m_holdDays->value()};
    // Saving what is stored already writes nothing: a file whose rules
    // were never changed keeps no settings table.
    if (rules != readLendingRules(m_database) && !saveLendingRules(m_database, rules)) {
        m_dialogs.notify(u"借阅规则未能保存！"_s, kNoticeTitle);
        return;
    }
    // The name is trimmed before the comparison, so spaces added around the stored name alone
    // count as no change.
    const QString schoolName = m_schoolName->text().trimmed();
    // The rules were already saved above, so a failed name save leaves the new rules stored while
    // the dialog stays open.
    if (schoolName != readSchoolName(m_database) && !saveSchoolName(m_database, schoolName)) {
        m_dialogs.notify(u"学校名称未能保存！"_s, kNoticeTitle);
        return;
    }
    // Reached only when both saves succeeded or had nothing to save.
    QDialog::accept();
}

} // namespace songtao
