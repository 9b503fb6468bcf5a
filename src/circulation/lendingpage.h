#pragma once

#include "circulation/circulation.h"

#include <QWidget>

#include <memory>

namespace Ui {
class LendingPage;
}

namespace songtao {

struct PageContext;
class ProgressiveTable;

// "借书还书": lending, returning and the loans of one reader. Made for a
// barcode scanner (which types the code and presses Enter) and the
// keyboard alone: Enter in the card box shows the reader and moves on to
// the book box, Enter there lends and stays for the next scan.
class LendingPage final : public QWidget, private CirculationView
{
    Q_OBJECT
public:
    explicit LendingPage(PageContext &context, QWidget *parent = nullptr);
    ~LendingPage() override;

    // Reads the shown reader's loans again when the library changed since
    // (another desk lent or returned); the lines about this desk's last
    // action stay.
    void refreshIfChanged();

Q_SIGNALS:
    // 预约一览 was pressed: the window brings its reservations page forward.
    void reservationsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void query();
    void lend();
    void returnBook();
    // The selected loan of the shown reader (button 续借, F6).
    void renewSelected();
    // The title of the book in the book box, for the reader in the card box
    // (button 预约, F7).
    void reserveTitle();
    void focus(CirculationFocus where);
    void editRules();

    void showAvailability(const QString &text) override;
    void showBorrower(const QString &text) override;
    void showLoans(const QString &readerText, const QList<LoanRow> &rows) override;
    void clearLog() override;

    PageContext &m_context;
    std::unique_ptr<Ui::LendingPage> m_ui;
    std::unique_ptr<ProgressiveTable> m_loans;
    Circulation m_circulation;
    // The library as the shown loans were read (a change stamp).
    qint64 m_loansStamp = -1;
};

// A reader's loans in a list of the pages: book, title, lending date, due
// date, days left (and "已续借 n 次" for a renewed loan); overdue rows stand
// out.
void fillLoanList(ProgressiveTable &list, const QList<LoanRow> &rows);

} // namespace songtao
