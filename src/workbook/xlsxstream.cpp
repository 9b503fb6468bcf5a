/*
 * Writes a one-sheet text workbook row by row through libxlsxwriter in constant-memory mode,
 * keeping all it needs in one State that open() creates and that finish() or any failure discards.
 * open() makes a named scratch file, starts the workbook with one sheet and a bold format, and
 * writes the headings as row 0. appendRow() writes each further row at nextRow and grows a width
 * estimate per column. finish() applies those widths, closes the workbook, and streams the scratch
 * file to the sink. After any false return, every later appendRow() or finish() returns false
 * until open() runs again.
 */
#include "workbook/xlsxstream.h"

#include "workbook/biffwriter.h"
#include "workbook/fastdeflate.h"
#include "workbook/xlsxlimits.h"
#include "workbook/xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace songtao::xlsx {

struct TextSheetStream::State
{
    // The file is removed when State is destroyed, so finish() must read the written bytes out
    // before it resets m_state.
    QTemporaryFile scratch{QDir::tempPath() + QStringLiteral("/workbook-XXXXXX.xlsx")};
    // Owned by State: the destructor closes it unless finish() has already taken it with
    // std::exchange.
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *bold = nullptr;
    // The row the next appendRow() writes; row 0 holds the headings and is the only bold one.
    quint32 nextRow = 0;
    // Width estimate per column, 0 while the column has no text; such columns keep libxlsxwriter's
    // default width.
    std::vector<double> widths;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string utf8; // one buffer for every cell: libxlsxwriter copies what it keeps

    ~State()
    {
        // The destructor body runs before the members are destroyed, so the workbook is closed
        // while scratch still exists, and scratch then removes the file.
        if (workbook != nullptr)
            workbook_close(workbook);
    }
};

TextSheetStream::TextSheetStream() = default;
TextSheetStream::~TextSheetStream() = default;

bool TextSheetStream::open(const QString &sheetName, const QStringList &headings)
{
    // A fresh State each time, so calling open() again drops any unfinished workbook.
    m_state = std::make_unique<State>();
    // libxlsxwriter writes to a named file only.
    if (!m_state->scratch.open()) {
        m_state.reset();
        return false;
    }
    // Only the unique name is wanted; closing does not delete the file, which stays until scratch
    // is destroyed.
    m_state->scratch.close();
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row to disk as it is written, which is why rows can only
    // be appended in order, one nextRow after another.
    options.constant_memory = 1;
    m_state->workbook =
        workbook_new_opt(QFile::encodeName(m_state->scratch.fileName()).constData(), &options);
    if (m_state->workbook != nullptr) {
        m_state->sheet = workbook_add_worksheet(m_state->workbook, sheetName.toUtf8().constData());
        m_state->bold = workbook_add_format(m_state->workbook);
    }
    // Checked even when workbook_new_opt failed, since sheet and bold then stay null.
    if (m_state->sheet == nullptr || m_state->bold == nullptr) {
        m_state.reset();
        return false;
    }
    format_set_bold(m_state->bold);
    return appendRow(headings);
}

bool TextSheetStream::appendRow(const QStringList &texts)
{
    if (!m_state)
        return false;
    State &s = *m_state;
    // Checked once for the whole row: when it is false the loop writes nothing and the failure is
    // returned after the loop.
    const bool fits = s.nextRow < kMaxRows && quint32(texts.size()) <= kMaxColumns;
    for (qsizetype column = 0; fits && column < texts.size(); ++column) {
        const QString &text = texts[column];
        if (text.isEmpty())
            continue;
        // The workbook is abandoned even if earlier cells of this row were already written.
        if (text.size() > xls::kMaxCellText) {
            m_state.reset();
            return false;
        }
        if (s.widths.size() <= size_t(column))
            s.widths.resize(size_t(column) + 1, 0);
        // No character counts more than two: a text that short cannot widen
        // the column, and most texts of a long export are.
        double &width = s.widths[size_t(column)];
        // A text of 20 UTF-16 units is at most 20 * 2 + 1 = 41 wide, so a column already 41 or
        // wider skips columnWidthFor().
        if (double(text.size()) * 2 + 1 > width)
            width = std::max(width, columnWidthFor(text));
        // requiredSpace() is the worst-case UTF-8 size; the extra byte holds the null terminator
        // written after appendToBuffer()'s end.
        s.utf8.resize(size_t(s.encoder.requiredSpace(text.size())) + 1);
        char *end = s.encoder.appendToBuffer(s.utf8.data(), text);
        *end = '\0';
        if (worksheet_write_string(s.sheet, s.nextRow, lxw_col_t(column), s.utf8.data(),
                                   s.nextRow == 0 ? s.bold : nullptr)
            != LXW_NO_ERROR) {
            m_state.reset();
            return false;
        }
    }
    if (!fits) {
        m_state.reset();
        return false;
    }
    // Advanced for every accepted row, an empty one included, so an all-empty row still leaves a
    // blank row.
    ++s.nextRow;
    return true;
}

bool TextSheetStream::finish(const std::function<bool(QByteArrayView)> &sink)
{
    if (!m_state)
        return false;
    State &s = *m_state;
    bool done = true;
    // A failed width stops further widths, but the workbook is still closed below so libxlsxwriter
    // releases it.
    for (size_t column = 0; done && column < s.widths.size(); ++column) {
        if (s.widths[column] > 0)
            done = worksheet_set_column(s.sheet, lxw_col_t(column), lxw_col_t(column),
                                        s.widths[column], nullptr)
                == LXW_NO_ERROR;
    }
    {
        const FastDeflateScope fast;
        // Taken out of State first so the State destructor does not close it a second time.
        lxw_workbook *workbook = std::exchange(s.workbook, nullptr);
        done = workbook_close(workbook) == LXW_NO_ERROR && done;
    }
    QFile written(s.scratch.fileName());
    done = done && written.open(QIODevice::ReadOnly);
    QByteArray chunk;
    // Chunks are 1 << 20 bytes; an empty read before the end counts as a failure, as does the sink
    // returning false.
    while (done && !written.atEnd()) {
        chunk = written.read(1 << 20);
        done = !chunk.isEmpty() && sink(chunk);
    }
    // The State and its scratch file go away whether or not the sink took everything.
    m_state.reset();
    return done;
}

} // namespace songtao::xlsx
