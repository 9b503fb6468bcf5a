#pragma once

#include "circulation/reservations.h"

#include <QDate>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace songtao {

struct PageContext;
class ProgressiveTable;

// "预约一览": every reservation in queue order, with the copy each hold
// keeps aside; the selected one can be cancelled.
class ReservationsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ReservationsPage(PageContext &context, QWidget *parent = nullptr);
    ~ReservationsPage() override;

    // Reads the reservations again.
    void refresh();
    // Another desk changed the library while the page is in front.
    void refreshIfChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cancelSelected();
    bool outOfDate();

    PageContext &m_context;
    QTableView *m_view;
    std::unique_ptr<ProgressiveTable> m_list;
    QPushButton *m_cancel;
    QLabel *m_summary;
    // The shown rows, for cancelling.
    QList<ReservationLine> m_lines;
    qint64 m_stamp = -1;
    QDate m_day;
};

} // namespace songtao
