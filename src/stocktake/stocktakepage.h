#pragma once

#include "stocktake/stocktaking.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace songtao {

struct PageContext;
class TextTableModel;

// How the shelves tell the librarian what a scan was without looking: a
// sound of its own for each kind. The page colours its box besides.
class StocktakeSignal
{
public:
    StocktakeSignal() = default;
    StocktakeSignal(const StocktakeSignal &) = delete;
    StocktakeSignal &operator=(const StocktakeSignal &) = delete;
    virtual ~StocktakeSignal() = default;
    virtual void sound(StockScanKind kind) = 0;
};

// "盘点": one box that keeps the focus for a barcode scanner walking the
// shelves, a running count of books found of those expected, the scans of
// this sitting (newest first) and the report, which can be exported to a
// workbook and printed. Starting, finishing and abandoning are buttons.
class StocktakePage final : public QWidget
{
    Q_OBJECT
public:
    explicit StocktakePage(PageContext &context, QWidget *parent = nullptr);
    ~StocktakePage() override;

    // Tests hear the sounds through their own signal.
    void setSignal(std::unique_ptr<StocktakeSignal> signal);

    // Enters one code as the scanner does (the box's Enter).
    void scan();
    // Starts a stock-taking of these shelves (none: the whole library), as
    // the start button does once the shelves are chosen.
    void startStocktake(const QStringList &shelves);
    // The finishing steps: the books lent but found are listed with their
    // readers and returned if the librarian agrees; the missing ones are
    // marked lost if the librarian agrees; then the stock-taking ends.
    void finishStocktake();
    void abandonStocktake();
    // Reads the report again and shows it.
    void showReport();
    // Writes the shown report to a workbook chosen through the dialogs.
    void exportReport();

    // The report as a printable page (HTML), for the print preview.
    QString reportHtml() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseAndStart();
    void printReport();
    void showState();
    void flash(StockScanKind kind);

    PageContext &m_context;
    Stocktaking m_stocktaking;
    QLabel *m_state;
    QLineEdit *m_box;
    QLabel *m_result;
    QLabel *m_counts;
    QTableView *m_scanView;
    QTableView *m_reportView;
    QLabel *m_reportCounts;
    QPushButton *m_start;
    QPushButton *m_finish;
    QPushButton *m_abandon;
    QPushButton *m_export;
    QPushButton *m_print;
    TextTableModel *m_scans;
    TextTableModel *m_report;
    std::optional<StocktakeReport> m_shownReport;
    QTimer *m_flashEnd;
    QTimer *m_reportAfterPause;
    std::unique_ptr<StocktakeSignal> m_signal;
    qint64 m_shownStamp = -1;
};

} // namespace songtao
