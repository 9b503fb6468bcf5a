#include "reports/reportpage.h"

#include "common/clock.h"
#include "reports/lendingreport.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "transfer/exports.h"
#include "ui_reportpage.h"
#include "widgets/formgrowth.h"
#include "widgets/formsettings.h"
#include "widgets/labelstatus.h"
#include "widgets/progressivetable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ReportPage::ReportPage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ReportPage>()), m_context(context)
{
    m_ui->setupUi(this);
    applyFormSettings(this);
    m_rows = std::make_unique<ProgressiveTable>(m_ui->超级列表框_借阅报表显示);
    // The year box's range keeps the spinner within 2000 to 2100; the
    // librarian mostly wants this year's lendings, and can type another.
    m_ui->编辑框1->setValue(m_context.clock.now().date().year());
    connect(m_ui->按钮_查阅借阅报表, &QPushButton::clicked, this, &ReportPage::view);
    connect(m_ui->按钮_导出借阅报表, &QPushButton::clicked, this, &ReportPage::exportReport);
    growWithForm(this,
                 {
                     {u"超级列表框_借阅报表显示"_s, Growth::Stretch, Growth::Stretch},
                     {u"标签_导出借阅报表进度"_s, Growth::Stretch, Growth::Follow},
                 });
}

ReportPage::~ReportPage() = default;

QString ReportPage::yearText() const
{
    // A year still being typed counts as typed, not as the one before it.
    m_ui->编辑框1->interpretText();
    return QString::number(m_ui->编辑框1->value());
}

void ReportPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The library changed while another page was in front (a restore, a
    // lending): the year shown is read again.
    if (!m_shownYear.isEmpty() && m_shownStamp != m_context.session.database().changeStamp())
        showYear(m_shownYear);
}

void ReportPage::view()
{
    showYear(yearText());
}

void ReportPage::showYear(const QString &year)
{
    m_ui->按钮_查阅借阅报表->setEnabled(false);
    m_rows->clear();
    m_shownYear = year;
    m_shownStamp = m_context.session.database().changeStamp();
    if (const auto rows = readReport(m_context.session.database(), year)) {
        for (const ReportRow &row : *rows)
            m_rows->append({row.bookNumber, row.title, row.borrower, row.lentOn, row.returnedOn});
    }
    m_rows->finish();
    m_ui->按钮_查阅借阅报表->setEnabled(true);
}

void ReportPage::exportReport()
{
    m_ui->按钮_导出借阅报表->setEnabled(false);
    LabelStatus status(m_ui->标签_导出借阅报表进度);
    songtao::exportReport(m_context.session.database(), m_context.dialogs, yearText(), status,
                          {m_context.clock.now().date(), m_context.session.dataFolder()});
    m_ui->按钮_导出借阅报表->setEnabled(true);
}

} // namespace songtao
