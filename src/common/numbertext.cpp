/*
 * Converts between numbers and the text shown for them. Integers are read leniently, accepting
 * full-width digits and signs and surrounding blanks, and clamped to the int range. Integers and
 * reals are written back as ASCII text.
 */
#include "common/numbertext.h"

#include <array>
#include <charconv>
#include <limits>

namespace songtao {
namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0xFF10 && u <= 0xFF19) // full-width digits
        return u - 0xFF10;
    return -1;
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f'
        || u == 0x3000;
}

} // namespace

int textToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size()
        && (text[i] == u'-' || text[i] == u'+' || text[i] == QChar(0xFF0D)
            || text[i] == QChar(0xFF0B))) {
        // 0xFF0D is the full-width minus and 0xFF0B the full-width plus; either plus only skips
        // the sign.
        negative = text[i] == u'-' || text[i] == QChar(0xFF0D);
        ++i;
    }
    qint64 value = 0;
    // The limit is 2147483648, so "-2147483648" still reaches INT_MIN. Clamping at each step keeps
    // value * 10 from overflowing however many digits follow.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        // Reading stops at the first non-digit: "12ab" gives 12, and text with no digits gives 0.
        if (digit < 0)
            break;
        value = std::min(value * 10 + digit, limit);
    }
    if (negative)
        return static_cast<int>(-value);
    // "99999999999" clamps to 2147483648 in the loop, then to 2147483647 here.
    return static_cast<int>(std::min(value, limit - 1));
}

QString integerText(qint64 value)
{
    return QString::number(value);
}

QString realText(double value)
{
    // to_chars with a precision is printf's "%.13g" to the letter, and far
    // quicker than the printf family: an import reads one per number cell.
    std::array<char, 32> digits{};
    // For example, 0.1 gives "0.1" and 1e20 gives "1e+20".
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::general, 13);
    return QString::fromLatin1(digits.data(), result.ptr - digits.data());
}

} // namespace songtao
