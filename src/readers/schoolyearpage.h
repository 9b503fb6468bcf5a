#pragma once

#include "readers/schoolyear.h"

#include <QDialog>
#include <QList>

class QTableWidget;

namespace songtao {

// "新学年": every class with the class it becomes, the new one editable by
// hand. Accepting it only confirms the plan; the page applies it.
class SchoolYearDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit SchoolYearDialog(const QList<ClassMove> &plan, QWidget *parent = nullptr);

    // The plan with the librarian's changes (blanks at the ends dropped).
    QList<ClassMove> plan() const;

private:
    QList<ClassMove> m_plan;
    QTableWidget *m_table = nullptr;
};

} // namespace songtao
