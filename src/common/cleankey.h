#pragma once

#include <QString>

namespace songtao {

// No column of the library holds a longer text, and nothing a librarian
// types or a workbook brings is kept past it: a 100 MB line from a scanner
// pipe or a pasted file would otherwise be held, looked up and stored whole.
inline constexpr qsizetype kMaxTextCharacters = 4000;

// Whether `text` holds a character that breaks a line or a field for some
// reader of our lists and files: C0 controls (tab and line feed included),
// DEL, C1 controls (U+0085 among them) and the Unicode line and paragraph
// separators. None belongs in a number, a class or a title; a class "\x01"
// looks like no class on every page and sorts apart from its look-alikes.
bool hasControlCharacter(const QString &text);

// Why `value` (named `name` in the message) cannot be stored, or the empty
// text when it can: longer than kMaxTextCharacters, holding a control
// character, or a lone surrogate, which cannot be stored at all and would
// come back as a replacement byte.
QString textRefusal(const QString &value, const QString &name);

// Why `key` (a book number or card number, named `keyName` in the message)
// cannot be stored or looked up, or the empty text when it can: what
// textRefusal() refuses, and blanks at either end, which make " C1 " a
// different key from "C1" that looks the same on every list.
QString keyRefusal(const QString &key, const QString &keyName);

} // namespace songtao
