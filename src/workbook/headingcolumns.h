#pragma once

#include "workbook/sheetdata.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace songtao::xls {

// The columns of a sheet's first row, by their text; the first of two equal
// headings wins. Imports and exports ask for the same headings in the same
// order row after row, so a look-up starts just after the last one found:
// it is then one comparison, where hashing the name would cost more than
// reading the cell.
class HeadingColumns
{
public:
    HeadingColumns() = default;
    explicit HeadingColumns(const SheetData &sheet);

    std::optional<quint16> find(const QString &heading) const;

private:
    std::vector<std::pair<QString, quint16>> m_headings;
    mutable size_t m_next = 0; // where the next look-up starts
};

} // namespace songtao::xls
