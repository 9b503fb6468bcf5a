#pragma once

#include "common/cleankey.h"

#include <QString>
#include <QStringList>

namespace songtao {

class Dialogs;

// The typed values' cap: a workbook with longer cells (one 65,535-character
// string repeated in every cell) would otherwise grow the file by gigabytes
// from a small workbook.
inline constexpr qsizetype kMaxCellCharacters = kMaxTextCharacters;

// An import that would grow the library's file by more than this is not
// started without the librarian's word: every start and backup reads it all.
inline constexpr qint64 kLargeImportBytes = 100'000'000;

// What an import does when it would grow the file past kLargeImportBytes:
// ask (the window), or refuse (the command line, where nobody can answer).
enum class LargeImport { Ask, Refuse };

// Why a sheet row cannot be imported whatever the library holds: its key
// (book number or card number, named `keyName`) is not clean, or a cell is
// longer than kMaxCellCharacters or holds a control character (a class or
// title with a line break would split every list it is written in). Empty
// when it can be.
QString rowRefusal(const QString &key, const QString &keyName, const QStringList &values);

// About the bytes the row adds to the database file: its texts as stored
// (GBK) and the record's own overhead.
qint64 storedRowBytes(const QStringList &values);

// True when an import of about `bytes` may go on: at once below the limit,
// otherwise only when the librarian says yes (Ask). Tells why when not.
bool acceptImportSize(qint64 bytes, LargeImport large, Dialogs &dialogs);

} // namespace songtao
