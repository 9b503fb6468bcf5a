#pragma once

#include "circulation/reservations.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTableView;

namespace songtao {

class Clock;
class Database;
class Dialogs;
class ProgressiveTable;

// "预约一览": every reservation in queue order, with the copy each hold
// keeps aside; the selected one can be cancelled.
class ReservationsPage final : public QDialog
{
    Q_OBJECT
public:
    ReservationsPage(Database &database, Dialogs &dialogs, const Clock &clock,
                     QWidget *parent = nullptr);
    ~ReservationsPage() override;

    static void showList(Database &database, Dialogs &dialogs, const Clock &clock, QWidget *parent);

    // Reads the reservations again.
    void refresh();

private:
    void cancelSelected();

    Dialogs &m_dialogs;
    std::unique_ptr<Reservations> m_reservations;
    QTableView *m_view;
    std::unique_ptr<ProgressiveTable> m_list;
    QPushButton *m_cancel;
    // The shown rows, for cancelling.
    QList<ReservationLine> m_lines;
};

} // namespace songtao
