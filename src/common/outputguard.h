#pragma once

#include <QString>

#include <functional>

namespace songtao {

// Why no output may be written at `path`, or the empty text. Outputs (a
// workbook, a PDF, a list) go where the librarian says; what they must
// never replace is the library itself. The owner of the open library (the
// session) tells which files those are; every check here also refuses a
// target that is no regular file (a folder, a FIFO, a device) or that a
// loop of links makes unreachable.
QString outputRefusal(const QString &path);

// Tells whether `resolvedPath` (absolute, links followed) is one of the
// library's own files; the text to show when it is. One guard at a time:
// the last one set, until cleared.
using LibraryFileGuard = std::function<QString(const QString &resolvedPath)>;
void setLibraryFileGuard(LibraryFileGuard guard);
void clearLibraryFileGuard();

// `path` made absolute with every link followed, also when the file itself
// does not exist yet (its folder's links are followed then); the empty text
// when a loop of links leaves nothing to follow.
QString resolvedOutputPath(const QString &path);

} // namespace songtao
