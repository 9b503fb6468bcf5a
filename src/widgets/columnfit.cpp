#include "widgets/columnfit.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace songtao {
namespace {

class ColumnFit final : public QObject
{
public:
    ColumnFit(QAbstractItemView *view, QHeaderView *header, int firstColumn, int gridWidth)
        // Owned by the header, which the view makes before its model: a model
        // that resets itself as the view is torn down no longer finds it.
        : QObject(header),
          m_view(view),
          m_header(header),
          m_firstColumn(firstColumn),
          m_gridWidth(gridWidth)
    {
        QAbstractItemModel *model = view->model();
        for (int column = 0; column < model->columnCount(); ++column)
            m_designed.append(header->sectionSize(column));
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::restart);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFit::restart);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &parent, int first, int last) {
                    measure(parent, first, last);
                    widen();
                });
        // Cells set one by one into rows made empty (a QTableWidget's).
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    measure(topLeft.parent(), topLeft.row(), bottomRight.row());
                    widen();
                });
        restart();
    }

private:
    // Back to the designed widths, or the headings' where they are wider,
    // and then as wide as the rows there are: a refilled list narrows again.
    void restart()
    {
        const QAbstractItemModel *model = m_view->model();
        m_needed = m_designed;
        m_needed.resize(model->columnCount());
        for (int column = m_firstColumn; column < m_needed.size(); ++column) {
            m_needed[column] =
                std::max(m_needed[column], m_header->sectionSizeHint(column) + m_gridWidth);
            m_header->resizeSection(column, m_needed[column]);
        }
        measure({}, 0, model->rowCount() - 1);
        widen();
    }

    // The rows from `first` to `last` under `parent`, with their own rows.
    void measure(const QModelIndex &parent, int first, int last)
    {
        const QAbstractItemModel *model = m_view->model();
        for (int row = first; row <= last; ++row) {
            for (int column = m_firstColumn; column < m_needed.size(); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                m_needed[column] = std::max(m_needed[column],
                                            m_view->sizeHintForIndex(index).width() + m_gridWidth);
            }
            const QModelIndex child = model->index(row, 0, parent);
            if (model->hasChildren(child))
                measure(child, 0, model->rowCount(child) - 1);
        }
    }

    void widen()
    {
        for (int column = m_firstColumn; column < m_needed.size(); ++column) {
            if (m_header->sectionSize(column) < m_needed[column])
                m_header->resizeSection(column, m_needed[column]);
        }
    }

    QAbstractItemView *m_view;
    QHeaderView *m_header;
    int m_firstColumn;
    int m_gridWidth;
    QList<int> m_designed;
    QList<int> m_needed;
};

} // namespace

void keepColumnsWhole(QTableView *view)
{
    new ColumnFit(view, view->horizontalHeader(), 0, view->showGrid() ? 1 : 0);
}

void keepColumnsWhole(QTreeView *view)
{
    new ColumnFit(view, view->header(), 1, 0);
}

} // namespace songtao
