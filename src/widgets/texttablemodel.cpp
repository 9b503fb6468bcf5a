/*
 * Keeps each row as a QStringList, plus a set of highlighted row numbers. Every change goes
 * through the model's begin/end calls or dataChanged, so attached views stay in step. A row need
 * not have a text for every column: a missing cell reads as empty.
 */
#include "widgets/texttablemodel.h"

#include <QBrush>
#include <QColor>

namespace songtao {

TextTableModel::TextTableModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{ }

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The tooltip repeats the cell's text, so a cell cut off by its column can still be read in
    // full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows.at(index.row()).value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(index.column()).alignment);
    if (role == Qt::ForegroundRole && m_highlighted.contains(index.row()))
        return QBrush(QColor(0xb0, 0x00, 0x00));
    if (role == Qt::BackgroundRole && m_highlighted.contains(index.row()))
        return QBrush(QColor(0xff, 0xe0, 0xe0));
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment);
    return {};
}

void TextTableModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_highlighted.clear();
    endResetModel();
}

void TextTableModel::prependRow(const QStringList &row)
{
    beginInsertRows({}, 0, 0);
    m_rows.prepend(row);
    QSet<int> shifted;
    // Highlights are row numbers, so each one moves down by one to stay with its row: {0, 2}
    // becomes {1, 3}.
    for (int highlighted : std::as_const(m_highlighted))
        shifted.insert(highlighted + 1);
    m_highlighted = shifted;
    endInsertRows();
}

void TextTableModel::setHighlighted(int row, bool highlighted)
{
    if (highlighted == m_highlighted.contains(row))
        return;
    if (highlighted)
        m_highlighted.insert(row);
    else
        m_highlighted.remove(row);
    // A row not yet in the model may be marked as well; it shows highlighted once it is appended,
    // because data() only consults the set.
    if (row < m_rows.size())
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void TextTableModel::appendRows(const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return;
    // With 10 rows already present, appending 3 announces rows 10 to 12.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

} // namespace songtao
