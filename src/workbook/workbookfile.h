#pragma once

#include <QByteArray>
#include <QString>

namespace songtao {

// Why a file could not be read as a workbook.
enum class WorkbookProblem {
    None,
    Missing, // nothing of that name
    NotAFile, // a folder, a pipe, a device
    Unreadable, // no permission, or the reading failed
    TooLarge, // larger than any workbook the link handles
    NotAWorkbook, // neither an .xls nor an .xlsx file by its content
    Damaged, // one of them by its first bytes, but a part is broken or over a limit
};

// The largest workbook file the link reads.
inline constexpr qint64 kLargestWorkbookFile = 256LL * 1024 * 1024;

// The bytes of a workbook file, or empty when `path` is not a readable
// file or is larger than any workbook the link handles (256 MB); then
// `problem`, when given, says which. A pipe or a device is never opened for
// reading, so it cannot keep the program waiting.
QByteArray readWorkbookFile(const QString &path, WorkbookProblem *problem = nullptr);

// Replaces the file at `path` with `bytes` atomically: either the whole new
// content is in place or the old file is untouched.
bool writeWorkbookFile(const QString &path, const QByteArray &bytes);

} // namespace songtao
