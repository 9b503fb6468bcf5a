#pragma once

#include "workbook/sheetdata.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace songtao::xlsx {

// What reading a worksheet's cells needs from the rest of its workbook.
struct SheetContext
{
    std::shared_ptr<const xls::TextList> sharedStrings;
    const std::vector<bool> &xfIsDate; // per cell style: shows a date
    bool date1904 = false;
};

// The cells of a worksheet part (xl/worksheets/sheetN.xml), in order, the
// last value given for a cell kept; the sheet's name is left to the
// caller. Nothing when the XML is malformed, a cell lies beyond the
// format's limits or names a shared string that does not exist. A large
// part is read by two threads, one half each, with the same outcome.
std::optional<xls::SheetData> readSheetXml(const QByteArray &xml, const SheetContext &context);
// The same, giving the XML up as soon as the cells are read: a large part
// is then not held while its halves are put together.
std::optional<xls::SheetData> readSheetXml(QByteArray &&xml, const SheetContext &context);

// The two ways readSheetXml takes, for tests that hold one against the
// other. In halves gives nothing, besides for a damaged part, when the XML
// offers no split that reads exactly as the whole would.
std::optional<xls::SheetData> readSheetXmlWhole(const QByteArray &xml, const SheetContext &context);
std::optional<xls::SheetData> readSheetXmlInHalves(const QByteArray &xml,
                                                   const SheetContext &context);

} // namespace songtao::xlsx
