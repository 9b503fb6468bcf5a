/*
 * Builds whole .xlsx workbooks through libxlsxwriter, which only writes to a named file. Each
 * builder opens a scratch file, has libxlsxwriter write the package there in constant-memory mode,
 * and returns the file's bytes, or empty bytes at the first refusal. buildTextWorkbook() first
 * makes a pass over the cells for column widths, so widths are set on the sheet before any cell is
 * written. buildTableWorkbook() does the same for each sheet, and buildHeadingWorkbook() turns
 * headings into row-0 text cells for buildTextWorkbook(). columnWidthFor() is the width estimate
 * TextSheetStream also uses. A unique_ptr with WorkbookCloser owns the workbook until it is
 * released into the final, checked workbook_close().
 */
#include "workbook/xlsxwriter.h"

#include "workbook/fastdeflate.h"
#include "workbook/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <string>

namespace songtao::xlsx {
namespace {

// Lower bound of every computed width.
constexpr double kMinWidth = 8.43; // Excel's default
// Upper bound of every computed width.
constexpr double kMaxWidth = 60;

bool isWide(char32_t c)
{
    // Code points in these ranges count two columns, following the East Asian rule of
    // columnWidthFor(); 0x303F alone is left out of its range.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

struct WorkbookCloser
{
    // Runs only on early returns: the success path releases the handle and closes it itself so the
    // result can be checked.
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};

} // namespace

// Counts columns per line, 1 or 2 per code point, and keeps the longest line. For "abc\nde" the
// lines count 3 and 2, and 3 + 1 = 4 is raised to kMinWidth. Seventy ASCII characters reach 60 at
// the sixtieth and return kMaxWidth at once.
double columnWidthFor(QStringView text)
{
    int widest = 0;
    int line = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair becomes one code point, so a supplementary ideograph counts two,
        // not one per half; an unpaired surrogate is measured as itself and counts one.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        // A line break starts a new line, so only the longest line sets the width.
        if (c == u'\n') {
            line = 0;
            continue;
        }
        line += isWide(c) ? 2 : 1;
        widest = std::max(widest, line);
        if (widest >= kMaxWidth)
            return kMaxWidth;
    }
    // The +1 leaves a margin; an empty or all-newline text gives 1, which is raised to kMinWidth.
    return std::clamp(widest + 1.0, kMinWidth, kMaxWidth);
}

QByteArray buildTextWorkbook(const QString &sheetName, const std::vector<xls::TextCell> &cells)
{
    // libxlsxwriter writes to a named file only: a scratch file, read back
    // whole, so that putting the result in place stays one atomic step of
    // the caller's.
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/workbook-XXXXXX.xlsx"));
    // open() creates the file so its unique name exists; it is closed again because libxlsxwriter
    // opens it by name.
    if (!scratch.open())
        return {};
    scratch.close();
    const QByteArray scratchName = QFile::encodeName(scratch.fileName());

    std::vector<double> widths;
    for (const xls::TextCell &cell : cells) {
        // The range check runs in the width pass, before any workbook is started, and stops at the
        // first cell that is out of range, empty or not.
        if (cell.row >= kMaxRows || cell.column >= kMaxColumns)
            return {};
        if (cell.text.isEmpty())
            continue;
        if (widths.size() <= cell.column)
            widths.resize(cell.column + 1u, 0);
        // No character counts more than two: a text that short cannot
        // widen the column, and most texts of a long export are.
        double &width = widths[cell.column];
        // Same shortcut as in TextSheetStream: a text of n units is at most 2n + 1 wide, so a
        // column already that wide skips the measurement.
        if (double(cell.text.size()) * 2 + 1 > width)
            width = std::max(width, columnWidthFor(cell.text));
    }

    lxw_workbook_options options{};
    // Constant-memory mode writes rows as they come, which is why the cells must arrive sorted by
    // row and column.
    options.constant_memory = 1;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(scratchName.constData(), &options));
    if (!workbook)
        return {};
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), sheetName.toUtf8().constData());
    lxw_format *bold = workbook_add_format(workbook.get());
    // From here on, WorkbookCloser closes the half-made workbook on every early return, and
    // scratch removes the file.
    if (!sheet || !bold)
        return {};
    format_set_bold(bold);
    for (size_t column = 0; column < widths.size(); ++column) {
        if (widths[column] > 0
            && worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column],
                                    nullptr)
                != LXW_NO_ERROR)
            return {};
    }
    // One buffer for every cell's UTF-8: libxlsxwriter copies what it keeps.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    std::string utf8;
    for (const xls::TextCell &cell : cells) {
        if (cell.text.isEmpty())
            continue;
        // Worst-case UTF-8 size plus one byte for the null terminator.
        utf8.resize(size_t(encoder.requiredSpace(cell.text.size())) + 1);
        char *end = encoder.appendToBuffer(utf8.data(), cell.text);
        *end = '\0';
        // Only row 0 gets the bold format.
        if (worksheet_write_string(sheet, cell.row, cell.column, utf8.data(),
                                   cell.row == 0 ? bold : nullptr)
            != LXW_NO_ERROR)
            return {};
    }
    {
        const FastDeflateScope fast;
        // Released before closing so the deleter does not close it again; close is where the
        // package is compressed and written, hence the FastDeflateScope.
        if (workbook_close(workbook.release()) != LXW_NO_ERROR)
            return {};
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return {};
    // The whole package is read into memory; scratch deletes the file when it goes out of scope.
    return written.readAll();
}

namespace {

// Days are shown as the rest of the program writes them.
constexpr double kDateWidth = 11;

// Numbers are measured by their displayed text; dates have the fixed kDateWidth.
double cellWidth(const TableCell &cell)
{
    switch (cell.kind) {
    case TableCell::Kind::Text:
        return columnWidthFor(cell.text);
    case TableCell::Kind::Number:
        return columnWidthFor(cell.displayText());
    case TableCell::Kind::Date:
        return kDateWidth;
    }
    // Reached only for a kind value outside the enum.
    return kMinWidth;
}

} // namespace

QByteArray buildTableWorkbook(const QList<TableSheet> &sheets)
{
    // No sheet gives empty bytes before any scratch file is made.
    if (sheets.isEmpty())
        return {};
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/workbook-XXXXXX.xlsx"));
    if (!scratch.open())
        return {};
    scratch.close();
    const QByteArray scratchName = QFile::encodeName(scratch.fileName());

    lxw_workbook_options options{};
    options.constant_memory = 1;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(scratchName.constData(), &options));
    if (!workbook)
        return {};
    // One bold and one date format are shared by every sheet.
    lxw_format *bold = workbook_add_format(workbook.get());
    lxw_format *day = workbook_add_format(workbook.get());
    if (!bold || !day)
        return {};
    format_set_bold(bold);
    format_set_num_format(day, "yyyy-mm-dd");

    for (const TableSheet &table : sheets) {
        // The row count is checked before the sheet is added, so no partial sheet is written for a
        // table that is too long.
        if (table.rows.size() > qsizetype(kMaxRows))
            return {};
        std::vector<double> widths;
        for (const TableRow &row : table.rows) {
            if (row.size() > qsizetype(kMaxColumns))
                return {};
            // Rows may differ in length: the widths grow to the longest row seen so far.
            if (widths.size() < size_t(row.size()))
                widths.resize(size_t(row.size()), 0);
            for (qsizetype column = 0; column < row.size(); ++column) {
                if (!row[column].isEmpty())
                    widths[size_t(column)] =
                        std::max(widths[size_t(column)], cellWidth(row[column]));
            }
        }
        lxw_worksheet *sheet =
            workbook_add_worksheet(workbook.get(), table.name.toUtf8().constData());
        if (!sheet)
            return {};
        for (size_t column = 0; column < widths.size(); ++column) {
            if (widths[column] > 0
                && worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column],
                                        nullptr)
                    != LXW_NO_ERROR)
                return {};
        }
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const lxw_row_t row = lxw_row_t(r);
            // Only row 0 is bold, and date cells always use the day format, so a date in row 0 is
            // not bold.
            lxw_format *const look = r == 0 ? bold : nullptr;
            for (qsizetype c = 0; c < table.rows[r].size(); ++c) {
                const TableCell &cell = table.rows[r][c];
                const lxw_col_t column = lxw_col_t(c);
                lxw_error written = LXW_NO_ERROR;
                switch (cell.kind) {
                case TableCell::Kind::Text:
                    // An empty text makes no cell; a long text is cut to xls::kMaxCellText UTF-16
                    // units before it is converted to UTF-8.
                    if (!cell.text.isEmpty())
                        written = worksheet_write_string(
                            sheet, row, column,
                            cell.text.left(xls::kMaxCellText).toUtf8().constData(), look);
                    break;
                case TableCell::Kind::Number:
                    // Number cells are written whatever isEmpty() reports for them.
                    written = worksheet_write_number(sheet, row, column, cell.number, look);
                    break;
                case TableCell::Kind::Date: {
                    // Hours, minutes and seconds are zero: each day is written as its midnight.
                    lxw_datetime moment{
                        cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
                    written = worksheet_write_datetime(sheet, row, column, &moment, day);
                    break;
                }
                }
                if (written != LXW_NO_ERROR)
                    return {};
            }
        }
    }
    {
        const FastDeflateScope fast;
        // As in buildTextWorkbook(): released, then closed and checked under the FastDeflateScope.
        if (workbook_close(workbook.release()) != LXW_NO_ERROR)
            return {};
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return {};
    return written.readAll();
}

QByteArray buildHeadingWorkbook(const QString &sheetName, const QStringList &headings)
{
    std::vector<xls::TextCell> cells;
    // Each heading goes to row 0 at its own index, so an empty heading makes no cell but keeps the
    // later headings in their columns.
    for (qsizetype i = 0; i < headings.size(); ++i)
        cells.push_back({0, quint16(i), headings[i]});
    return buildTextWorkbook(sheetName, cells);
}

} // namespace songtao::xlsx
