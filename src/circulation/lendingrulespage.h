#pragma once

#include "circulation/lendingrules.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace songtao {

class Database;
class Dialogs;

// "借阅规则": the loan period, the most books a reader may hold and whether
// a reader with an overdue book may borrow, how often a loan may be renewed
// and how long a returned reserved copy waits for its reader; also the school's name, which
// heads printed notices. OK saves them in the library's file; Esc leaves
// them as they were.
class LendingRulesPage final : public QDialog
{
    Q_OBJECT
public:
    LendingRulesPage(Database &database, Dialogs &dialogs, QWidget *parent = nullptr);

    // Opens the box modally over `parent` and saves what was accepted.
    static void edit(Database &database, Dialogs &dialogs, QWidget *parent);

    void accept() override;

private:
    Database &m_database;
    Dialogs &m_dialogs;
    QSpinBox *m_period;
    QSpinBox *m_maxBooks;
    QCheckBox *m_overdueMayBorrow;
    QSpinBox *m_readerIdle;
    QSpinBox *m_renewals;
    QSpinBox *m_holdDays;
    QLineEdit *m_schoolName;
};

} // namespace songtao
