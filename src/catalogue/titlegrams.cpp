#include "catalogue/titlegrams.h"

#include "common/gbk.h"

#include <algorithm>

namespace songtao {
namespace {

// A character's bytes as one number. One-byte characters stay below 0x100,
// two-byte ones start at 0x8140 and four-byte ones at 0x81308130, so no two
// characters share a number, and none is all ones.
quint32 characterKey(QByteArrayView bytes, qsizetype at, qsizetype length)
{
    quint32 key = 0;
    for (qsizetype i = 0; i < length; ++i)
        key = (key << 8) | static_cast<unsigned char>(bytes[at + i]);
    return key;
}

constexpr quint64 kSingle = 0xFFFFFFFF00000000ULL;

quint64 pairKey(quint32 first, quint32 second)
{
    return (quint64(first) << 32) | second;
}

// The keys of every character and neighbouring pair in `text`.
template<typename Visit> void visitGrams(QByteArrayView text, Visit visit)
{
    qsizetype at = 0;
    bool hasPrevious = false;
    quint32 previous = 0;
    while (at < text.size()) {
        const qsizetype length = gbkCharLength(text, at);
        const quint32 key = characterKey(text, at, length);
        visit(kSingle | key);
        if (hasPrevious)
            visit(pairKey(previous, key));
        previous = key;
        hasPrevious = true;
        at += length;
    }
}

} // namespace

TitleGrams::TitleGrams(QByteArrayView titles, const std::vector<qsizetype> &starts)
{
    // Fewer different characters and pairs than half the titles' bytes (a
    // Chinese character is two bytes and makes one of each): a table of at
    // least that many buckets keeps pairs that share a list few.
    quint64 buckets = 1024;
    while (buckets < quint64(titles.size()) / 2)
        buckets *= 2;
    m_mask = buckets - 1;
    const std::size_t titleCount = starts.empty() ? 0 : starts.size() - 1;
    // A title whose pair repeats, or whose two pairs share a bucket, is
    // listed once: titles come in order, so the last one listed is enough
    // to tell.
    std::vector<int> lastTitle(buckets, -1);
    std::vector<quint32> counts(buckets + 1, 0);
    const auto eachGram = [&](auto visit) {
        for (std::size_t title = 0; title < titleCount; ++title) {
            visitGrams(titles.sliced(starts[title], starts[title + 1] - starts[title]),
                       [&](quint64 key) {
                           const quint32 at = bucket(key);
                           if (lastTitle[at] != int(title)) {
                               lastTitle[at] = int(title);
                               visit(at, int(title));
                           }
                       });
        }
    };
    eachGram([&](quint32 at, int) { ++counts[at + 1]; });
    for (std::size_t i = 1; i < counts.size(); ++i)
        counts[i] += counts[i - 1];
    m_positions.resize(counts.back());
    std::fill(lastTitle.begin(), lastTitle.end(), -1);
    std::vector<quint32> filled(counts.begin(), counts.end() - 1);
    eachGram([&](quint32 at, int title) { m_positions[filled[at]++] = title; });
    m_firsts = std::move(counts);
}

quint32 TitleGrams::bucket(quint64 key) const
{
    // Fibonacci hashing: the high bits of the product mix every bit of the key.
    return quint32(((key * 0x9E3779B97F4A7C15ULL) >> 32) & m_mask);
}

std::optional<std::vector<int>> TitleGrams::candidates(QByteArrayView infix) const
{
    // A lone byte of 0x80 or above may be the first half of a title's
    // character: then the title reads it otherwise than the text does.
    for (qsizetype at = 0; at < infix.size();) {
        const qsizetype length = gbkCharLength(infix, at);
        if (length == 1 && static_cast<unsigned char>(infix[at]) >= 0x80)
            return std::nullopt;
        at += length;
    }
    // One character: its own list; more: the shortest two pair lists,
    // whose common titles hold both pairs.
    struct List
    {
        quint32 first;
        quint32 count;
    };
    std::vector<List> lists;
    bool single = true;
    visitGrams(infix, [&](quint64 key) {
        const bool isPair = (key & kSingle) != kSingle;
        if (isPair && single) {
            lists.clear();
            single = false;
        }
        if (isPair == !single) {
            const quint32 at = bucket(key);
            lists.push_back({m_firsts[at], m_firsts[at + 1] - m_firsts[at]});
        }
    });
    if (lists.empty())
        return std::vector<int>();
    std::sort(lists.begin(), lists.end(),
              [](const List &a, const List &b) { return a.count < b.count; });
    const auto begin = [&](const List &list) {
        return m_positions.begin() + list.first;
    };
    const auto end = [&](const List &list) {
        return m_positions.begin() + list.first + list.count;
    };
    if (lists.size() == 1)
        return std::vector<int>(begin(lists[0]), end(lists[0]));
    std::vector<int> common;
    common.reserve(lists[0].count);
    std::set_intersection(begin(lists[0]), end(lists[0]), begin(lists[1]), end(lists[1]),
                          std::back_inserter(common));
    return common;
}

} // namespace songtao
