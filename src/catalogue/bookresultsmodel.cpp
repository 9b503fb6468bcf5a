/*
 * Feeds the book result list to a Qt view from one of two sources: rows collected through append
 * and flush, or a title search's TitleHits, whose rows are built only when asked for.
 * m_showingHits picks the source, and showHits and clear replace everything. Sorting fills
 * m_order, a list of unsorted row indexes by shown place, and row() reads every place through it;
 * an empty m_order means the order found. Rows due before the date given to setToday are tinted.
 */
#include "catalogue/bookresultsmodel.h"

#include "common/datetimetext.h"
#include "common/numbertext.h"

#include <QBrush>
#include <QCollator>
#include <QColor>

#include <algorithm>
#include <numeric>

namespace songtao {
namespace {

constexpr int kDueDateColumn = 6;

// Column 0 is the row's own number formatted by integerText; any column outside 0 to 6 gives an
// empty cell.
QString cell(const BookListRow &row, int column)
{
    switch (column) {
    case 0:
        return integerText(row.number);
    case 1:
        return row.title;
    case 2:
        return row.author;
    case 3:
        return row.bookNumber;
    case 4:
        return row.shelf;
    case 5:
        return row.state;
    case 6:
        return row.dueDate;
    default:
        return {};
    }
}

} // namespace

BookResultsModel::BookResultsModel(QStringList headings, QObject *parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{ }

int BookResultsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Rows still waiting in m_pending are not counted until flush() moves them in.
    return m_showingHits ? m_hits.size() : int(m_rows.size());
}

int BookResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant BookResultsModel::data(const QModelIndex &index, int role) const
{
    // An index past the current rows yields nothing, so row() is never asked for a place outside
    // the source or m_order.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The tooltip repeats the cell, so a cut-off title can still be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    // Both roles go through isOverdue, which builds the row and parses its date again on each
    // call.
    if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && isOverdue(index.row()))
        return QBrush(role == Qt::ForegroundRole ? QColor(0xb0, 0x00, 0x00)
                                                 : QColor(0xff, 0xe0, 0xe0));
    return {};
}

bool BookResultsModel::isOverdue(int row) const
{
    // Row is a shown place, so the date is read after sorting. An empty date means not lent, and
    // with no day set nothing is overdue. A book due on 25 March is overdue on 26 March but not on
    // 25 March itself, since the test is strictly before.
    const QString due = text(row, kDueDateColumn);
    if (due.isEmpty() || !m_today.isValid())
        return false;
    const QDateTime dueOn = parseDateTimeText(due);
    return dueOn != invalidDateTime() && dueOn.date() < m_today;
}

QVariant BookResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

BookListRow BookResultsModel::unsortedRow(int row) const
{
    // Row is an index in the order found; for hits the row is built from the index at this moment.
    return m_showingHits ? m_hits.row(row) : m_rows.at(row);
}

BookListRow BookResultsModel::row(int row) const
{
    // With m_order {2, 0, 1}, shown place 0 displays unsorted row 2.
    return unsortedRow(m_order.empty() ? row : m_order[std::size_t(row)]);
}

QString BookResultsModel::text(int row, int column) const
{
    return cell(this->row(row), column);
}

void BookResultsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_pending.clear();
    m_hits = {};
    m_showingHits = false;
    m_order.clear();
    endResetModel();
}

void BookResultsModel::append(const BookListRow &row)
{
    m_pending.append(row);
}

void BookResultsModel::flush()
{
    if (m_pending.isEmpty())
        return;
    // A plain insertion at the end is right only when shown places equal stored places. An answer
    // on show would be mixed with the new rows, and a sorted list needs them merged into its
    // order, so both cases reset and sort again.
    if (m_showingHits || !m_order.empty()) {
        // Rows after an answer, or into a sorted list: placed afresh.
        beginResetModel();
        if (m_showingHits) {
            m_hits = {};
            m_showingHits = false;
        }
        m_rows.append(m_pending);
        m_pending.clear();
        applyOrder();
        endResetModel();
        return;
    }
    // With 10 rows shown and 3 pending, rows 10 to 12 are inserted.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(m_pending.size()) - 1);
    m_rows.append(m_pending);
    m_pending.clear();
    endInsertRows();
}

void BookResultsModel::showHits(const TitleHits &hits)
{
    beginResetModel();
    m_rows.clear();
    m_pending.clear();
    // Any appended rows are dropped; the answer becomes the only source.
    m_hits = hits;
    m_showingHits = true;
    applyOrder();
    endResetModel();
}

void BookResultsModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the headings is ignored and the order stays as it was.
    if (column < 0 || column >= m_headings.size())
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows keep their places in the view's selection only by their own
    // index; a sort is rare enough to let the selection go.
    m_sortColumn = column;
    m_sortOrder = order;
    applyOrder();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BookResultsModel::applyOrder()
{
    m_order.clear();
    // Column 0 ascending is the order found, so m_order stays empty and row() maps each place to
    // itself.
    if (m_sortColumn == 0 && m_sortOrder == Qt::AscendingOrder)
        return; // the order found, numbered from 1
    // rowCount() follows m_showingHits, so the source must be switched before this runs, as
    // flush() and showHits() do.
    const int count = rowCount();
    // Chinese titles and names in pinyin order, as a library's lists are;
    // digits by their value, so that 第2册 comes before 第10册 and the
    // dates shown (2016年3月25日) sort by day.
    static const QCollator collator = [] {
        QCollator made(QLocale(QLocale::Chinese, QLocale::China));
        made.setNumericMode(true);
        return made;
    }();
    // Each key is made once per row, so the comparisons below never rebuild rows, which for hits
    // means reading the index.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(
            collator.sortKey(m_sortColumn == 0 ? QString() : cell(unsortedRow(i), m_sortColumn)));
    m_order.resize(std::size_t(count));
    std::iota(m_order.begin(), m_order.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // A stable sort keeps rows with equal keys in the order found; column 0 descending compares
    // the indexes themselves and never reads the empty keys.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        if (m_sortColumn == 0) // the row numbers, backwards
            return descending ? a > b : a < b;
        const int compared = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
        // Descending flips the test rather than reversing the sorted list, so ties keep the order
        // found either way.
        return descending ? compared > 0 : compared < 0;
    });
}

} // namespace songtao
