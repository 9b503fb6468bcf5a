/*
 * Maps first-row heading texts to their columns, skipping empty and repeated headings, and finds a
 * heading by a search that starts after the previous hit and wraps around.
 */
#include "workbook/headingcolumns.h"

#include <algorithm>

namespace songtao::xls {

HeadingColumns::HeadingColumns(const SheetData &sheet)
{
    for (const Cell &cell : sheet.cells) {
        // Cells are sorted by row, so the first row ends at the first cell past it.
        if (cell.row != 0)
            break;
        QString text = sheet.text(cell);
        const bool taken = std::any_of(m_headings.begin(), m_headings.end(),
                                       [&](const auto &heading) { return heading.first == text; });
        if (!text.isEmpty() && !taken)
            m_headings.emplace_back(std::move(text), cell.column);
    }
}

std::optional<quint16> HeadingColumns::find(const QString &heading) const
{
    const size_t count = m_headings.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t at = (m_next + step) % count;
        if (m_headings[at].first == heading) {
            m_next = at + 1 == count ? 0 : at + 1;
            return m_headings[at].second;
        }
    }
    return std::nullopt;
}

} // namespace songtao::xls
