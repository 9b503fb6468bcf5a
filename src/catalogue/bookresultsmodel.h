#pragma once

#include "catalogue/booksearch.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>

#include <vector>

namespace songtao {

// The rows of the book result list: either rows handed over one by one
// (browsing, the exact kinds) or a title search's answer, which is never
// copied: a row is made only when the view draws it, so an answer of
// 100,000 books shows as fast as one of ten. Columns: 序号, 书名, 著译者,
// 图书编号, 书架名称, then 状态 and 应还日期. A click on a heading sorts.
class BookResultsModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BookResultsModel(QStringList headings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The day loans are measured against: a book due before it is overdue
    // and stands out as the loan lists show overdue loans.
    void setToday(QDate today) { m_today = today; }

    void clear();
    // Rows wait until flush(), so a batch is one insertion for the view.
    void append(const BookListRow &row);
    void flush();
    void showHits(const TitleHits &hits);

    // The row as shown (after sorting); row must be valid.
    BookListRow row(int row) const;
    QString text(int row, int column) const;
    // Lent, and due before today.
    bool isOverdue(int row) const;

private:
    BookListRow unsortedRow(int row) const;
    void applyOrder();

    QStringList m_headings;
    QList<BookListRow> m_rows;
    QList<BookListRow> m_pending;
    TitleHits m_hits;
    bool m_showingHits = false;
    // Row shown at each place; empty while in the order found.
    std::vector<int> m_order;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QDate m_today;
};

} // namespace songtao
