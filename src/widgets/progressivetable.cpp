/*
 * Fills a QTableView through a TextTableModel while long work runs. append() buffers rows and
 * hands them to the model at most every 30 ms, each time redrawing the viewport at once, so the
 * list grows without a return to the event loop. Headings and widths come from the view's
 * "columnHeadings" and "columnWidths" properties. finish() must follow the last append, or rows
 * still buffered never reach the model.
 */
#include "widgets/progressivetable.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

constexpr qint64 kRedrawIntervalMs = 30;

QList<TextTableModel::Column> columnsOf(const QTableView *view)
{
    const QStringList headings =
        view->property("columnHeadings").toString().split(u',', Qt::SkipEmptyParts);
    const QStringList widths =
        view->property("columnWidths").toString().split(u',', Qt::SkipEmptyParts);
    QList<TextTableModel::Column> columns;
    // The headings set the column count, and a missing width reads as 0: headings "a,b,c" with
    // widths "50,80" give column c width 0.
    for (qsizetype i = 0; i < headings.size(); ++i)
        columns.append({headings[i], widths.value(i).toInt()});
    return columns;
}

} // namespace

ProgressiveTable::ProgressiveTable(QTableView *view)
    : m_view(view), m_model(new TextTableModel(columnsOf(view), view))
{
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setHighlightSections(false);
    // A date column is at least as wide as the longest date, so that no
    // date is cut short ("2026年12月12日").
    const int dateWidth = m_view->fontMetrics().horizontalAdvance(u"2026年12月12日"_s) + 12;
    const auto &modelColumns = m_model->columns();
    for (int i = 0; i < modelColumns.size(); ++i) {
        // A date column's width is raised to dateWidth, never lowered below its own.
        const bool isDate = modelColumns[i].heading.endsWith(u"日期"_s);
        m_view->setColumnWidth(
            i, isDate ? std::max(modelColumns[i].width, dateWidth) : modelColumns[i].width);
    }
}

void ProgressiveTable::clear()
{
    m_pending.clear();
    m_model->clear();
    // Restarting the clock here makes the first rows after a clear wait up to 30 ms before they
    // are shown.
    m_sinceRedraw.start();
}

void ProgressiveTable::append(QStringList row)
{
    m_pending.append(std::move(row));
    if (!m_sinceRedraw.isValid())
        m_sinceRedraw.start();
    // Rows arriving every millisecond reach the model about thirty at a time; a batch left when
    // rows stop stays pending until the next append or finish().
    if (m_sinceRedraw.elapsed() >= kRedrawIntervalMs)
        flush();
}

void ProgressiveTable::finish()
{
    flush();
}

void ProgressiveTable::flush()
{
    m_model->appendRows(m_pending);
    m_pending.clear();
    // repaint() draws at once, while the work is still running.
    m_view->viewport()->repaint();
    m_sinceRedraw.start();
}

bool ThrottledRepaint::due(bool force)
{
    // The first call, before any redraw was timed, is always due, as is a forced one.
    if (force || !m_sinceRedraw.isValid() || m_sinceRedraw.elapsed() >= kRedrawIntervalMs) {
        m_sinceRedraw.start();
        return true;
    }
    return false;
}

} // namespace songtao
