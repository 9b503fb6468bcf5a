#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

struct sqlite3;

namespace songtao {

// LIKE on GBK bytes: '%' and '_' stand for whole characters, never half of a
// two-byte one, and ASCII letters match regardless of case. `escape` is the
// bytes of one character, or empty for none.
bool gbkLike(QByteArrayView pattern, QByteArrayView text, QByteArrayView escape = {});

// The text with the ASCII letters that stand as characters of their own
// made capital; bytes inside two- and four-byte characters stay as they are.
// Equal folded bytes at equal character boundaries are what gbkLike() calls
// the same characters, so an index can compare folded bytes directly.
QByteArray foldGbkAscii(QByteArrayView text);
// The same written onto the end of `out`, for an index gathering many texts
// into one buffer without a buffer of its own for each.
void appendFoldedGbkAscii(QByteArray &out, QByteArrayView text);

// A LIKE pattern read once and compared with many texts (no escape).
class GbkLikePattern
{
public:
    explicit GbkLikePattern(QByteArrayView pattern);
    ~GbkLikePattern();
    GbkLikePattern(const GbkLikePattern &) = delete;
    GbkLikePattern &operator=(const GbkLikePattern &) = delete;

    bool matches(QByteArrayView text) const;
    // True when the pattern is made of '%' alone: every text matches.
    bool matchesAnything() const;
    // For "%" + characters + "%" (the title search's own form): those
    // characters' folded bytes, which a folded text contains at a character
    // boundary exactly when it matches. Nothing for any other form.
    std::optional<QByteArray> foldedInfix() const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// Replaces SQLite's built-in like(), which reads its operands as UTF-8 and so
// both misses and invents matches on GBK text.
bool registerGbkLike(sqlite3 *connection);

} // namespace songtao
