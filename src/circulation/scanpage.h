#pragma once

#include "circulation/receipt.h"
#include "circulation/scandesk.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace songtao {

struct PageContext;
class ProgressiveTable;
class TextTableModel;

// How the counter tells the librarian what a scan did without looking: a
// sound of its own for a lending, a return, a card and a refusal. The page
// flashes its box in a colour of the same kind besides.
class ScanSignal
{
public:
    ScanSignal() = default;
    ScanSignal(const ScanSignal &) = delete;
    ScanSignal &operator=(const ScanSignal &) = delete;
    virtual ~ScanSignal() = default;
    virtual void sound(ScanKind kind) = 0;
};

// The flash colour of each kind of scan ("#rrggbb").
QString scanColour(ScanKind kind);

// "扫码借还": one box that keeps the focus for a barcode scanner. A card
// makes its reader the current one, a book that is out comes back, a book
// on the shelf goes to the current reader. Esc, the next card, or a pause
// without a scan (a rule, a minute unless changed) ends the current reader.
class ScanPage final : public QWidget, private CirculationView
{
    Q_OBJECT
public:
    explicit ScanPage(PageContext &context, QWidget *parent = nullptr);
    ~ScanPage() override;

    // How long the current reader stays without a scan; the rules set it
    // whenever the page is shown or they are edited.
    void setReaderIdleMs(int milliseconds);
    int readerIdleMs() const;
    // Tests hear the sounds through their own signal.
    void setSignal(std::unique_ptr<ScanSignal> signal);

    // Enters one code as the scanner does (the box's Enter).
    void scan();
    // Renews the current reader's selected loan (or their only one): the
    // button 续借 and F6.
    void renew();
    const QString &currentCard() const { return m_desk.currentCard(); }
    // Reads the current reader's loans again when the library changed since
    // (another desk lent or returned); the reader stays the current one.
    void refreshIfChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endReader();
    void showResult(const ScanResult &result);
    void flash(ScanKind kind);
    void editRules();
    void readIdlePause();
    // The slip of a transaction that ended, where the desk's choice sends it.
    void issue(Receipt receipt);
    // Asks this desk's receipt printer and keeps it; false when there is no
    // printer or none was chosen.
    bool chooseReceiptPrinter();

    void showAvailability(const QString &) override { }
    void showBorrower(const QString &) override { }
    void showLoans(const QString &readerText, const QList<LoanRow> &rows) override;

    PageContext &m_context;
    QLineEdit *m_box;
    QLabel *m_result;
    QLabel *m_reader;
    QTableView *m_loanView;
    QTableView *m_actionView;
    std::unique_ptr<ProgressiveTable> m_loans;
    TextTableModel *m_actions;
    QTimer *m_idle;
    // The library as the current reader's loans were read (a change stamp).
    qint64 m_loansStamp = -1;
    QTimer *m_flashEnd;
    std::unique_ptr<ScanSignal> m_signal;
    QComboBox *m_receiptMode;
    ReceiptCollector m_receipts;
    ScanDesk m_desk;
};

} // namespace songtao
