#pragma once

#include "workbook/headingcolumns.h"
#include "workbook/workbookfile.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace songtao {

enum class WorkbookFormat;

namespace xls {
class BiffWorkbook;
} // namespace xls

// The rows of a sheet that a query chose, walked in sheet order. Columns are
// read by their heading in row 1, matched exactly; a heading that appears
// twice names its first column.
class SheetRows
{
public:
    bool atEnd() const { return m_position >= m_rows.size(); }
    void next() { ++m_position; }
    // Back to the first row, for a second pass over the same rows.
    void rewind() { m_position = 0; }
    // The named column of the current row as text: numbers "%.13g", dates
    // as the date-time text, text unchanged. Empty for an empty cell, an
    // error, a heading that does not exist, or past the last row.
    QString readColumn(const QString &heading) const;
    qsizetype count() const { return qsizetype(m_rows.size()); }
    // The current row's number as the spreadsheet shows it (the headings
    // are row 1); 0 past the last row.
    int sheetRow() const;

private:
    friend class WorkbookLink;
    std::shared_ptr<const xls::SheetData> m_sheet;
    xls::HeadingColumns m_headings;
    std::vector<quint32> m_rows; // index of each row's first cell
    size_t m_position = 0;
};

// The one connection of the program to a workbook file (.xls or .xlsx, told
// apart by their content, never by the name), used by the
// imports as a table to read and by the exports as a table to append to.
//
// Inserted rows are kept in memory and written to the file, atomically, when
// the link disconnects, when a later connect replaces it, when an insert
// fails (so that the rows before it are in the file), when it is destroyed,
// and through flushAll() when the program ends while it is still alive.
class WorkbookLink
{
public:
    WorkbookLink();
    ~WorkbookLink();
    WorkbookLink(const WorkbookLink &) = delete;
    WorkbookLink &operator=(const WorkbookLink &) = delete;

    // Opens the workbook at `path`. False for a missing, unreadable or
    // damaged file, a folder, or anything that is not an Excel 97-2003 or
    // 2007+ workbook; the earlier connection then stays. On success the earlier
    // connection is closed first (its inserts written). When it fails,
    // `problem` (when given) says why.
    bool connect(const QString &path, WorkbookProblem *problem = nullptr);
    // Opens the workbook held in `file` (a template), in memory only: its
    // inserts are never written anywhere on their own, not even when an
    // insert fails or the link is destroyed; takeWorkbook() hands the whole
    // result over. An export writes it in one piece, so a failed export
    // leaves the file it would have replaced as it was.
    bool connectInMemory(const QByteArray &file);
    bool isConnected() const;
    // The format the connected file was read in, when its name ends in the
    // other format's extension (an .xls workbook named .xlsx, or the
    // reverse); nothing when the name fits or names neither format.
    std::optional<WorkbookFormat> misnamedFormat() const;

    // The rows below row 1 of the named worksheet (letter case ignored)
    // whose `column` cell does not read as the empty text. Nothing when not
    // connected, when the sheet does not exist, or when no heading of row 1
    // is `column`.
    std::optional<SheetRows> rowsWhereNotEmpty(const QString &sheet, const QString &column);
    // The rows below row 1 of the named worksheet with any cell under a
    // heading that does not read as the empty text, whatever their `column`
    // cell holds: what an import must account for, rows without a key
    // included. Nothing in the same cases as rowsWhereNotEmpty.
    std::optional<SheetRows> rowsWithContent(const QString &sheet, const QString &column);

    // Appends a row below the last row of the named worksheet, each value
    // as a text cell in the column whose heading is its name; empty values
    // make no cell. Fails when not connected, for a missing sheet, a name
    // that is no heading or is given twice, a value too long for a cell, a
    // full sheet, or a workbook this link could not write back without loss
    // (more than one sheet, or cells that are not text).
    bool insertRow(const QString &sheet, const QList<QPair<QString, QString>> &namedValues);

    // Writes the inserted rows (the whole workbook, rewritten in its own
    // format) and closes the connection. False when the
    // file could not be written; the connection is closed either way.
    // Without a connection, or without inserts, there is nothing to write.
    bool disconnect();

    // The whole workbook of an in-memory connection, inserts included, in its
    // own format, and closes the connection; empty when there is none or it
    // could not be built.
    QByteArray takeWorkbook();

    // Writes the inserted rows of every link alive: the program ends through
    // std::_Exit, which runs no destructor.
    static void flushAll();

private:
    struct Connection;
    class LiveLinks;
    bool flush();
    // The dirty sheet's workbook as bytes.
    QByteArray dirtyWorkbook() const;
    std::shared_ptr<xls::SheetData> sheet(const QString &name, int *index);

    std::unique_ptr<Connection> m_connection;
};

} // namespace songtao
