/*
 * Connects to one .xls or .xlsx workbook and reads its worksheets into shared SheetData on first
 * use. It answers row queries with SheetRows snapshots over those cells and appends text rows,
 * which are later rewritten as a whole workbook. A Connection holds the open book, per-sheet
 * caches (cells, next free row, heading columns) and the sheet with unwritten rows; sheet() is the
 * only place that fills the cell cache. insertRow edits cached cells, and flush() turns them into
 * bytes through dirtyWorkbook() and writes them to the path. Each link is registered in LiveLinks
 * from construction to destruction, so flushAll() can reach it.
 */
#include "workbook/workbooklink.h"

#include "workbook/anyworkbook.h"
#include "workbook/biffwriter.h"
#include "workbook/workbookfile.h"
#include "workbook/xlsxreader.h"

#include <algorithm>
#include <set>

namespace songtao {

using xls::Cell;
using xls::CellKind;
using xls::SheetData;

struct WorkbookLink::Connection
{
    // Each per-sheet vector is sized once to the book's sheet count, so any sheet index below
    // sheetCount() indexes all three directly.
    Connection(const QString &file, AnyWorkbook workbook)
        : path(file),
          book(std::move(workbook)),
          sheets(book.sheetCount()),
          nextRow(book.sheetCount(), 0),
          headings(book.sheetCount())
    { }

    QString path; // empty: in memory only
    QByteArray memoryFile; // what an in-memory connection was opened from
    AnyWorkbook book;
    std::vector<std::shared_ptr<SheetData>> sheets; // read on first use
    // The earliest 0-based row the next insert may take; insertRow explains why the last stored
    // cell alone cannot tell this.
    std::vector<quint32> nextRow; // per sheet, after inserts
    std::vector<std::optional<xls::HeadingColumns>> headings; // per sheet, on first use
    QString lastSheetName; // the last name looked up ...
    int lastSheet = -1; // ... and what it found
    // -1 while nothing waits to be written; insertRow sets it, and flush() and takeWorkbook() test
    // it.
    int dirtySheet = -1; // the sheet with unwritten rows
};

// Every link alive, so that ending the program (std::_Exit, or std::exit,
// which destroys no object on the stack or the heap) can still write their
// inserts: through flushAll(), and when static objects are destroyed.
class WorkbookLink::LiveLinks
{
public:
    static LiveLinks &instance()
    {
        static LiveLinks links;
        return links;
    }
    void add(WorkbookLink *link) { m_links.insert(link); }
    void remove(WorkbookLink *link) { m_links.erase(link); }
    void flushAll()
    {
        // flush() does nothing for a link without unwritten rows or with an in-memory connection,
        // and clears the mark after a successful write, so a second pass writes nothing twice.
        for (WorkbookLink *link : m_links)
            link->flush();
    }
    ~LiveLinks() { flushAll(); }

private:
    std::set<WorkbookLink *> m_links;
};

QString SheetRows::readColumn(const QString &heading) const
{
    if (atEnd())
        return {};
    const auto column = m_headings.find(heading);
    if (!column)
        return {};
    const std::vector<Cell> &cells = m_sheet->cells;
    // m_rows holds the index of the row's first cell, and the cells of one row lie together in
    // sheet order, so the scan stops at the first cell of the next row.
    const quint32 row = cells[m_rows[m_position]].row;
    for (size_t i = m_rows[m_position]; i < cells.size() && cells[i].row == row; ++i) {
        if (cells[i].column == *column)
            return m_sheet->text(cells[i]);
    }
    return {};
}

int SheetRows::sheetRow() const
{
    if (atEnd())
        return 0;
    // Rows are stored from 0 with the headings in row 0, so a data row stored as 1 reports 2.
    return int(m_sheet->cells[m_rows[m_position]].row) + 1;
}

WorkbookLink::WorkbookLink()
{
    LiveLinks::instance().add(this);
}

WorkbookLink::~WorkbookLink()
{
    flush();
    LiveLinks::instance().remove(this);
}

bool WorkbookLink::connect(const QString &path, WorkbookProblem *problem)
{
    // The current connection's inserts are written before anything is opened; when the open then
    // fails, the old connection stays, already flushed.
    flush();
    auto book = AnyWorkbook::open(path, problem);
    if (!book)
        return false;
    m_connection = std::make_unique<Connection>(path, std::move(*book));
    return true;
}

bool WorkbookLink::connectInMemory(const QByteArray &file)
{
    flush();
    auto book = AnyWorkbook::fromFile(file);
    if (!book)
        return false;
    m_connection = std::make_unique<Connection>(QString(), std::move(*book));
    // Kept so that takeWorkbook() can return the unchanged bytes when no row was inserted.
    m_connection->memoryFile = file;
    return true;
}

bool WorkbookLink::isConnected() const
{
    return m_connection != nullptr;
}

std::optional<WorkbookFormat> WorkbookLink::misnamedFormat() const
{
    if (!m_connection)
        return std::nullopt;
    const QString &path = m_connection->path;
    const WorkbookFormat read = m_connection->book.format();
    // The two tests exclude each other, because "a.xlsx" does not end in ".xls". An in-memory
    // connection has an empty path and so matches neither.
    const bool namedXls = path.endsWith(u".xls", Qt::CaseInsensitive);
    const bool namedXlsx = path.endsWith(u".xlsx", Qt::CaseInsensitive);
    if ((namedXls && read == WorkbookFormat::Xlsx) || (namedXlsx && read == WorkbookFormat::Xls))
        return read;
    return std::nullopt;
}

void WorkbookLink::flushAll()
{
    LiveLinks::instance().flushAll();
}

std::shared_ptr<SheetData> WorkbookLink::sheet(const QString &name, int *index)
{
    if (!m_connection)
        return nullptr;
    // An export names the same sheet in every insert: skip the search then.
    if (name != m_connection->lastSheetName) {
        m_connection->lastSheetName = name;
        // Kept even when nothing is found (-1), so a repeated lookup of a missing name also skips
        // the search.
        m_connection->lastSheet = m_connection->book.findWorksheet(name);
    }
    const int found = m_connection->lastSheet;
    if (found < 0)
        return nullptr;
    // A failed read leaves the slot empty, so the next call tries the read again.
    auto &cached = m_connection->sheets[size_t(found)];
    if (!cached) {
        auto data = m_connection->book.readSheet(found);
        if (!data)
            return nullptr;
        cached = std::make_shared<SheetData>(std::move(*data));
    }
    if (index)
        *index = found;
    return cached;
}

std::optional<SheetRows> WorkbookLink::rowsWhereNotEmpty(const QString &sheetName,
                                                         const QString &column)
{
    const auto data = sheet(sheetName, nullptr);
    if (!data)
        return std::nullopt;
    SheetRows rows;
    rows.m_headings = xls::HeadingColumns(*data);
    const auto wanted = rows.m_headings.find(column);
    if (!wanted)
        return std::nullopt;
    const std::vector<Cell> &cells = data->cells;
    quint32 rowStart = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        // rowStart follows the first cell of the row being scanned; the `row > 0` test leaves out
        // the headings row.
        if (i == 0 || cells[i].row != cells[i - 1].row)
            rowStart = quint32(i);
        if (cells[i].row > 0 && cells[i].column == *wanted && !data->isEmptyText(cells[i]))
            rows.m_rows.push_back(rowStart);
    }
    rows.m_sheet = data;
    return rows;
}

std::optional<SheetRows> WorkbookLink::rowsWithContent(const QString &sheetName,
                                                       const QString &column)
{
    const auto data = sheet(sheetName, nullptr);
    if (!data)
        return std::nullopt;
    SheetRows rows;
    rows.m_headings = xls::HeadingColumns(*data);
    if (!rows.m_headings.find(column))
        return std::nullopt;
    const std::vector<Cell> &cells = data->cells;
    // A note beside the table, in a column without a heading, is no row
    // of it.
    std::vector<bool> headed;
    size_t i = 0;
    // Cells come in row order, so the headings row is the leading run. `headed` marks each column
    // that has a non-empty heading and grows up to the largest such column.
    for (; i < cells.size() && cells[i].row == 0; ++i) {
        if (!data->isEmptyText(cells[i])) {
            if (headed.size() <= cells[i].column)
                headed.resize(cells[i].column + 1u, false);
            headed[cells[i].column] = true;
        }
    }
    quint32 rowStart = 0;
    for (; i < cells.size(); ++i) {
        // With no headings row, both i and rowStart start at 0 and compare equal. Otherwise the
        // first data cell differs from the heading cell at 0 and opens its own row.
        if (cells[i].row != cells[rowStart].row)
            rowStart = quint32(i);
        const bool counts = cells[i].column < headed.size() && headed[cells[i].column]
            && !data->isEmptyText(cells[i]);
        // A row with several counting cells is recorded once, because it is compared with the last
        // start recorded.
        if (counts && (rows.m_rows.empty() || rows.m_rows.back() != rowStart))
            rows.m_rows.push_back(rowStart);
    }
    rows.m_sheet = data;
    return rows;
}

bool WorkbookLink::insertRow(const QString &sheetName,
                             const QList<QPair<QString, QString>> &namedValues)
{
    // Each refusal first writes the rows already inserted; for an in-memory connection flush()
    // writes nothing.
    const auto refuse = [this] {
        flush();
        return false;
    };
    int index = -1;
    auto data = sheet(sheetName, &index);
    if (!data)
        return refuse();
    // Only what the writer can write back is changed: one sheet of text.
    if (m_connection->book.sheetCount() != 1 || !data->textOnly)
        return refuse();

    auto &cachedHeadings = m_connection->headings[size_t(index)];
    if (!cachedHeadings) // row 1 never changes: inserts go below it
        cachedHeadings.emplace(*data);
    const xls::HeadingColumns &headings = *cachedHeadings;
    std::vector<std::pair<quint16, QString>> values;
    values.reserve(size_t(namedValues.size()));
    for (const auto &[name, value] : namedValues) {
        const auto column = headings.find(name);
        if (!column || value.size() > xls::kMaxCellText)
            return refuse();
        if (std::any_of(values.begin(), values.end(),
                        [&](const auto &taken) { return taken.first == *column; }))
            return refuse();
        values.emplace_back(*column, value);
    }
    quint32 &nextRow = m_connection->nextRow[size_t(index)];
    // The row must lie past both the last stored cell and the last insert, because an insert whose
    // values are all empty adds no cell. With the last cell on row 4 and nextRow 0, the row is 5
    // and nextRow becomes 6.
    const quint32 row = std::max(data->cells.empty() ? 0 : data->cells.back().row + 1, nextRow);
    if (row >= maxSheetRows(m_connection->book.format()))
        return refuse();

    // Rows handed out earlier keep the sheet as it was when they were asked.
    if (data.use_count() > 2) {
        data = std::make_shared<SheetData>(*data);
        m_connection->sheets[size_t(index)] = data;
    }
    // The new row's cells are appended in column order, matching the order the rest of the sheet
    // is stored in.
    std::sort(values.begin(), values.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    const size_t rowStart = data->cells.size();
    for (auto &[column, value] : values) {
        if (value.isEmpty())
            continue;
        // The cell takes the own-text index its value is about to get, which is the current count.
        data->cells.push_back({row, column, CellKind::OwnText, quint32(data->ownTexts.size()), 0});
        if (!data->ownTexts.append(value)) {
            data->cells.resize(rowStart); // no part of the row
            return refuse();
        }
    }
    // Set only once every cell is in place, so a refused insert moves neither mark.
    nextRow = row + 1;
    m_connection->dirtySheet = index;
    return true;
}

QByteArray WorkbookLink::dirtyWorkbook() const
{
    // Reached only with a dirty sheet. insertRow admits only single-sheet books of text, so this
    // sheet, with its name, is the whole workbook to rebuild.
    const SheetData &data = *m_connection->sheets[size_t(m_connection->dirtySheet)];
    std::vector<xls::TextCell> cells;
    cells.reserve(data.cells.size());
    for (const Cell &cell : data.cells)
        cells.push_back({cell.row, cell.column, data.text(cell)});
    return buildTextWorkbook(m_connection->book.format(), data.name, cells);
}

QByteArray WorkbookLink::takeWorkbook()
{
    if (!m_connection || !m_connection->path.isEmpty())
        return {};
    const QByteArray bytes =
        m_connection->dirtySheet < 0 ? m_connection->memoryFile : dirtyWorkbook();
    m_connection.reset();
    return bytes;
}

bool WorkbookLink::flush()
{
    // An in-memory connection (empty path) reports success without writing; its rows leave only
    // through takeWorkbook().
    if (!m_connection || m_connection->dirtySheet < 0 || m_connection->path.isEmpty())
        return true;
    const QByteArray bytes = dirtyWorkbook();
    // After a failure dirtySheet stays set, so a later flush, including the destructor's, tries
    // again.
    if (bytes.isEmpty() || !writeWorkbookFile(m_connection->path, bytes))
        return false;
    m_connection->dirtySheet = -1;
    return true;
}

bool WorkbookLink::disconnect()
{
    const bool written = flush();
    m_connection.reset();
    return written;
}

} // namespace songtao
