#pragma once

#include "common/dialogs.h"

#include <QDate>
#include <QString>

namespace songtao {

// The kinds of file the librarian picks; each remembers its own folder, so
// that workbooks from the office and PDFs for the printer stay apart.
enum class FileKind { BookWorkbook, ReaderWorkbook, ReportExport, Stocktake, Chart };

// "图书数据2026-12-12.xls": what a saved file is called unless the
// librarian types another name.
QString datedFileName(const QString &stem, const QDate &day, const QString &suffix);

// Where the choice of a file of this kind starts: the folder last used for
// the kind, else the fallback; with a suggested name, that name in it.
QString fileChoiceStart(FileKind kind, const QString &fallbackFolder,
                        const QString &suggestedName = {});

// Asks for a file of this kind, starting as above, and remembers the folder
// of the file chosen. The empty text when the choice was cancelled, or when
// a file to save is one no output may replace (see outputRefusal; the
// librarian is told why).
QString chooseFileOf(Dialogs &dialogs, FileKind kind, FileChoiceMode mode,
                     const QString &fallbackFolder, const QString &suggestedName = {});

// `path` when something may be saved there; otherwise the empty text, after
// the librarian was told why.
QString savableChoice(Dialogs &dialogs, const QString &path);

} // namespace songtao
