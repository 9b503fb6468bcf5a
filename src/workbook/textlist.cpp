/*
 * Appends texts end to end to one UTF-16 buffer and records where each one ends. A text is read
 * back as the slice between the end of the text before it and its own end.
 */
#include "workbook/textlist.h"

#include <limits>

namespace songtao::xls {
namespace {

constexpr qsizetype kMaxCharacters = std::numeric_limits<quint32>::max();

} // namespace

bool TextList::append(QStringView text)
{
    // The test subtracts rather than adds, so the size sum cannot overflow. Appends never let the
    // buffer pass the cap, so the difference stays non-negative.
    if (text.size() > kMaxCharacters - m_characters.size())
        return false;
    m_characters.append(text);
    m_ends.push_back(quint32(m_characters.size()));
    return true;
}

bool TextList::appendAll(const TextList &other)
{
    if (other.m_characters.size() > kMaxCharacters - m_characters.size())
        return false;
    // The ends in `other` count from its own buffer. With 10 characters here and its ends at 3 and
    // 5, they become 13 and 15.
    const auto base = quint32(m_characters.size());
    m_characters.append(other.m_characters);
    m_ends.reserve(m_ends.size() + other.m_ends.size());
    for (const quint32 end : other.m_ends)
        m_ends.push_back(base + end);
    return true;
}

QString TextList::at(size_t index) const
{
    if (index >= m_ends.size())
        return {};
    const qsizetype start = startOf(index);
    return m_characters.sliced(start, qsizetype(m_ends[index]) - start);
}

bool TextList::isEmptyAt(size_t index) const
{
    return index >= m_ends.size() || qsizetype(m_ends[index]) == startOf(index);
}

} // namespace songtao::xls
