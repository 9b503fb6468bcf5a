#pragma once

#include "reports/overdue.h"
#include "transfer/tableexport.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace songtao {

struct PageContext;

// "逾期图书": every loan past its due date, grouped by class and then pupil,
// with totals per class and for the school; printed one page per class for
// the class teachers, or written to a PDF or a workbook.
class OverduePage final : public QWidget
{
    Q_OBJECT
public:
    explicit OverduePage(PageContext &context, QWidget *parent = nullptr);

    // Reads the loans again and shows them under the chosen class.
    void reload();
    // The loans shown now (the chosen class, or all).
    QList<OverdueLoan> shownLoans() const;
    // Writes what is shown as the printed pages; false when it cannot.
    bool writePdf(const QString &path);
    ExportResult writeWorkbook(const QString &path);
    void printPreview();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void exportPdf();
    void exportWorkbook();

    PageContext &m_context;
    QComboBox *m_classes;
    QTreeWidget *m_tree;
    QLabel *m_totals;
    QList<OverdueLoan> m_loans;
    qint64 m_stamp = -1;
    QDate m_day;
};

} // namespace songtao
