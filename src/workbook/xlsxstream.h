#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace songtao::xlsx {

// A one-sheet .xlsx workbook of text cells written row by row, as
// buildTextWorkbook() writes it whole (texts stay text, row 1 bold, each
// column as wide as its longest text): each row goes to libxlsxwriter's
// scratch file as it comes and the finished file is handed over in chunks,
// so an export of a million books holds one row at a time, never the sheet.
class TextSheetStream
{
public:
    TextSheetStream();
    ~TextSheetStream();
    TextSheetStream(const TextSheetStream &) = delete;
    TextSheetStream &operator=(const TextSheetStream &) = delete;

    // Starts the workbook with `headings` as row 1; false when libxlsxwriter
    // refuses (a sheet name Excel does not allow, no scratch file).
    bool open(const QString &sheetName, const QStringList &headings);
    // The next row below the last; empty texts make no cell. False past the
    // format's last row or column, for a text longer than a cell holds, or
    // when the write fails: the workbook is then abandoned.
    bool appendRow(const QStringList &texts);
    // Finishes the workbook and hands its bytes to `sink` in chunks of a
    // megabyte or so; false when it cannot be finished or read, or `sink`
    // says false.
    bool finish(const std::function<bool(QByteArrayView)> &sink);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace songtao::xlsx
