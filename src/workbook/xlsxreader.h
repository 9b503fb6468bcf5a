#pragma once

#include "workbook/sheetdata.h"
#include "workbook/xlsxlimits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace songtao::xlsx {

// The parts of a package by name ("xl/workbook.xml"): the ZIP archive of a
// file, or a plain table when the container is not what is being tested.
using PartSource = std::function<std::optional<QByteArray>(const QString &name)>;

// An Excel 2007+ (.xlsx) workbook: its sheet list, shared strings and cell
// styles read at once, each sheet's cells on demand. Parts are found by
// following the relationships from _rels/.rels; every XML part is read as
// a stream, so a sheet costs its compact cell table and nothing more.
class XlsxWorkbook
{
public:
    struct Sheet
    {
        QString name;
        QString part; // "xl/worksheets/sheet1.xml"
        bool isWorksheet = false; // chart sheets have no cells
    };

    // From the bytes of a whole file (a ZIP archive).
    static std::optional<XlsxWorkbook> fromFile(QByteArray file);
    static std::optional<XlsxWorkbook> fromParts(PartSource parts);

    const std::vector<Sheet> &sheets() const { return m_sheets; }
    // Worksheet by name, letter case ignored; -1 when there is none.
    int findWorksheet(const QString &name) const;
    // The first worksheet in the workbook's order, or -1.
    int firstWorksheet() const;

    // The sheet's cells, or nothing when its part is missing or damaged,
    // or a cell lies beyond the format's limits.
    std::optional<xls::SheetData> readSheet(int index) const;

private:
    XlsxWorkbook() = default;
    bool readGlobals();

    PartSource m_parts;
    bool m_date1904 = false;
    std::vector<bool> m_xfIsDate;
    std::shared_ptr<const xls::TextList> m_sharedStrings;
    std::vector<Sheet> m_sheets;
};

// "B12" as its zero-based row and column; nothing for a malformed
// reference or one beyond the limits.
bool parseCellReference(QStringView reference, quint32 &row, quint32 &column);

// Where a relationship's target lies: relative to the folder of the part
// that names it, or from the root when it starts with "/". Empty when it
// would leave the package.
QString resolvePartName(const QString &source, QStringView target);

} // namespace songtao::xlsx
