#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace songtao {

// The database and the password file hold GBK bytes. GB18030 keeps every GBK
// byte sequence as it is and can still carry the characters GBK lacks (rare
// characters in pupils' names), so no character is ever replaced by "?".
QByteArray toGbk(QStringView text);
QString fromGbk(QByteArrayView bytes);

// Length in bytes of the GB18030 character that starts at `at`: 1, 2 or 4.
// A truncated or malformed sequence counts as one byte so that walking a
// damaged text always moves on.
qsizetype gbkCharLength(QByteArrayView bytes, qsizetype at);

// Where the first byte lies that begins no character a GB18030 converter
// can read (a stray trail byte, a cut-off sequence, a four-byte code beyond
// Unicode); -1 when every byte belongs to such a character. A file may hold
// bytes an earlier version stored unchecked; a PostgreSQL server refuses
// them, so they are found before a copy starts.
qsizetype invalidGb18030At(QByteArrayView bytes);

} // namespace songtao
