#pragma once

#include "workbook/xlsxlimits.h"

#include <QChar>
#include <QString>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// Texts, numbers and cell references as the XML parts of a workbook write
// them: what the readers of the shared strings and of the sheets share.
namespace songtao::xlsx {

QString fromUtf8(std::string_view text);
std::string_view trimmed(std::string_view text);
// "1" and "true" are true; anything else is false.
bool isTrue(std::string_view value);

// Whole-text numbers, as QString::toDouble and toUInt read them (a leading
// "+" included); false for anything else or a number out of range.
template<typename Number> bool parseNumber(std::string_view text, Number &out)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

// Control characters and stray underscores are escaped as _xHHHH_ in the
// text of cells; this undoes it.
QString unescapeText(QString text);

// The serial day number of an ISO 8601 date (cells of type "d"); nothing
// for a malformed date or one before the epoch.
std::optional<double> isoSerial(const QString &text, bool date1904);

namespace detail {
inline char16_t unit(QChar c)
{
    return c.unicode();
}

inline char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}
} // namespace detail

// "B12" as its zero-based row and column; false for a malformed reference
// or one beyond the limits.
template<typename Text> bool parseReference(Text reference, quint32 &row, quint32 &column)
{
    qsizetype i = 0;
    const qsizetype size = qsizetype(reference.size());
    quint32 letters = 0;
    while (i < size && i < 3) {
        const char16_t c = detail::unit(reference[i]);
        if (c < u'A' || c > u'Z')
            break;
        letters = letters * 26 + quint32(c - u'A' + 1);
        ++i;
    }
    if (i == 0 || letters > kMaxColumns || i == size || i + 7 < size)
        return false;
    quint32 number = 0;
    for (; i < size; ++i) {
        const char16_t c = detail::unit(reference[i]);
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + quint32(c - u'0');
    }
    if (number == 0 || number > kMaxRows)
        return false;
    row = number - 1;
    column = letters - 1;
    return true;
}

// The text of a string item (<si> or <is>) as its elements go by: its <t>
// (with the text of anything inside it), or the <t> of each rich-text run;
// phonetic guides (<rPh>) are not part of the text.
class StringItem
{
public:
    void begin()
    {
        m_depth = 0;
        m_phonetic = 0;
        m_textAt = 0;
        m_text.clear();
    }
    void start(std::string_view local)
    {
        ++m_depth;
        if (m_textAt > 0 || m_phonetic > 0)
            return;
        if (local == "rPh")
            m_phonetic = m_depth;
        else if (local == "t")
            m_textAt = m_depth;
    }
    // True when the item's own element ended.
    bool end()
    {
        if (m_depth == 0)
            return true;
        if (m_textAt == m_depth)
            m_textAt = 0;
        if (m_phonetic == m_depth)
            m_phonetic = 0;
        --m_depth;
        return false;
    }
    void text(std::string_view text)
    {
        if (m_textAt > 0)
            m_text.append(text);
    }
    QString result() const;

private:
    int m_depth = 0; // elements open inside the item
    int m_phonetic = 0; // depth of the open <rPh>, 0 outside one
    int m_textAt = 0; // depth of the open <t>, 0 outside one
    std::string m_text;
};

} // namespace songtao::xlsx
