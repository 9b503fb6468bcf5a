#pragma once

#include "workbook/biffwriter.h"
#include "workbook/sheetdata.h"
#include "workbook/workbookfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace songtao::xls {
class BiffWorkbook;
}
namespace songtao::xlsx {
class XlsxWorkbook;
}

namespace songtao {

enum class WorkbookFormat { Xls, Xlsx };

// The format a file's first bytes show, whatever its name says: a compound
// file (D0 CF 11 E0) holds an .xls workbook, a ZIP archive (PK 03 04) an
// .xlsx one. Nothing for anything else.
std::optional<WorkbookFormat> sniffWorkbookFormat(QByteArrayView head);

// A workbook of either format, read the same way: its sheets by name and
// their cells as one table, so that nothing above this layer knows which
// format a file had.
class AnyWorkbook
{
public:
    // From the bytes of a whole file; nothing when they are neither format
    // or the workbook is damaged.
    static std::optional<AnyWorkbook> fromFile(QByteArray file);
    // The workbook at `path` (read with readWorkbookFile's size cap); when
    // there is none, `problem` (when given) says why.
    static std::optional<AnyWorkbook> open(const QString &path, WorkbookProblem *problem = nullptr);

    AnyWorkbook(AnyWorkbook &&) noexcept;
    AnyWorkbook &operator=(AnyWorkbook &&) noexcept;
    ~AnyWorkbook();

    WorkbookFormat format() const;
    size_t sheetCount() const;
    // Worksheet by name, letter case ignored; -1 when there is none.
    int findWorksheet(const QString &name) const;
    int firstWorksheet() const;
    std::optional<xls::SheetData> readSheet(int index) const;

private:
    explicit AnyWorkbook(xls::BiffWorkbook book);
    explicit AnyWorkbook(xlsx::XlsxWorkbook book);

    std::variant<std::unique_ptr<xls::BiffWorkbook>, std::unique_ptr<xlsx::XlsxWorkbook>> m_book;
};

// The format written to `path`: .xlsx for a name ending in ".xlsx" (any
// letter case), Excel 97-2003 for every other name.
WorkbookFormat formatForName(const QString &path);

// The rows one sheet of the format holds, the headings' row included:
// 65,536 for .xls, 1,048,576 for .xlsx.
quint32 maxSheetRows(WorkbookFormat format);

// A one-sheet workbook of text cells in the given format (see
// xls::buildTextWorkbookFile and xlsx::buildTextWorkbook).
QByteArray buildTextWorkbook(WorkbookFormat format, const QString &sheetName,
                             const std::vector<xls::TextCell> &cells);

// A workbook of one sheet per table, numbers and days in cells of their
// kind (see xls::buildTableWorkbookFile and xlsx::buildTableWorkbook).
QByteArray buildTableWorkbook(WorkbookFormat format, const QList<TableSheet> &sheets);

} // namespace songtao
