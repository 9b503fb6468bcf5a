#include "widgets/scanlistview.h"

#include <QHeaderView>
#include <QTableView>

namespace songtao {

QTableView *makeScanListView(QWidget *parent, const QString &name, const QString &headings,
                             const QString &widths)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setProperty("columnHeadings", headings);
    view->setProperty("columnWidths", widths);
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace songtao
