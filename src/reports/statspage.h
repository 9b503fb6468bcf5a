#pragma once

#include "reports/readingstats.h"
#include "reports/statstables.h"
#include "transfer/tableexport.h"

#include <QWidget>

#include <optional>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace songtao {

struct PageContext;

// "阅读统计": the lendings of a date range (the current term unless chosen)
// per class and per month as bar charts, the most lent books, the top
// readers of the school and of each class, and the readers who borrowed
// nothing. Each tab's tables print; every table exports to a workbook, one
// sheet each; each chart saves as a PNG picture.
class StatsPage final : public QWidget
{
    Q_OBJECT
public:
    // Rows of the top lists.
    static constexpr int kTopCount = kTopListLength;

    explicit StatsPage(PageContext &context, QWidget *parent = nullptr);

    // Counts the chosen range and shows it; false when it cannot be read.
    bool count();
    // The tables of the current tab, each with its heading row first.
    QList<QList<QStringList>> currentTables() const;
    bool saveChart(const QString &path);
    ExportResult writeWorkbook(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReaders();
    void printTables();
    void exportTables();
    void saveChartFile();

    PageContext &m_context;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QTabWidget *m_tabs;
    QChartView *m_classChart;
    QChartView *m_monthChart;
    QTableWidget *m_classTable;
    QTableWidget *m_monthTable;
    QTableWidget *m_titleTable;
    QTableWidget *m_bookTable;
    QComboBox *m_readerClass;
    QTableWidget *m_readerTable;
    QTableWidget *m_idleTable;
    QLabel *m_summary;
    std::optional<ReadingStats> m_stats;
    qint64 m_stamp = -1; // the database's change stamp at the last count
};

} // namespace songtao
