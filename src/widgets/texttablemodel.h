#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>

namespace songtao {

// Rows of plain texts under fixed headings: the model behind every result
// list. Far lighter than one item object per cell, so 100,000 rows fill in
// a fraction of a second.
class TextTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString heading;
        int width;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit TextTableModel(QList<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<Column> &columns() const { return m_columns; }
    const QStringList &row(int index) const { return m_rows.at(index); }
    QString text(int row, int column) const { return m_rows.at(row).value(column); }

    void clear();
    void appendRows(const QList<QStringList> &rows);
    // One row before the first (running logs, newest first).
    void prependRow(const QStringList &row);
    // Rows that must stand out (overdue loans): drawn in red on a light red
    // ground. clear() forgets them.
    void setHighlighted(int row, bool highlighted);
    bool isHighlighted(int row) const { return m_highlighted.contains(row); }

private:
    QList<Column> m_columns;
    QList<QStringList> m_rows;
    QSet<int> m_highlighted;
};

} // namespace songtao
