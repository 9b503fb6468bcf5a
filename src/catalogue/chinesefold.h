#pragma once

#include <QList>
#include <QString>

namespace songtao {

// The title search's two Chinese-aware options, as plain functions on
// texts: the search folds both the title and the typed text and compares
// what comes out.

// "繁简通查": every traditional character replaced by its simplified form
// (ICU's Traditional-Simplified, one character at a time), so that "東坡詞選"
// and "东坡词选" fold to the same text. Simplified characters, letters and
// everything else stay as they are.
QString foldTraditional(const QString &text);

// One character of a title as "拼音首字母" compares it: the character itself
// and, for a Chinese character, the first letters of its readings (bit 0 for
// 'a' … bit 25 for 'z'); an ASCII letter stands for itself in either case.
struct InitialsChar
{
    char32_t character = 0;
    quint32 letters = 0;
};

// The title character by character. ICU's Han-Latin gives one reading per
// character; the common characters read two ways in book titles (行 in 银行,
// 乐 in 音乐) carry both first letters.
QList<InitialsChar> titleInitials(const QString &title);

// True when `typed` runs somewhere in the title, each typed ASCII letter
// standing for a character with that first letter (or that letter itself),
// every other typed character for itself: "hlm" and "红lm" find "红楼梦",
// "harrybt" finds "Harry波特". An empty typed text finds every title.
bool matchesInitials(const QList<InitialsChar> &title, const QString &typed);

} // namespace songtao
