#include "catalogue/titlegrams.h"

#include "common/gbk.h"

#include <algorithm>
#include <unordered_map>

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
    // Each title's grams once, as dense numbers, then the lists filled in
    // title order so that each comes out ascending.
    std::unordered_map<quint64, quint32> numbers;
    numbers.reserve(std::size_t(titles.size() / 2 + 16));
    std::vector<quint32> grams; // of all titles, each title's once
    std::vector<quint32> gramStarts{0};
    grams.reserve(std::size_t(titles.size()));
    gramStarts.reserve(starts.size());
    std::vector<quint32> own;
    for (std::size_t title = 0; title + 1 < starts.size(); ++title) {
        own.clear();
        visitGrams(
            titles.sliced(starts[title], starts[title + 1] - starts[title]), [&](quint64 key) {
                const auto [found, added] = numbers.try_emplace(key, quint32(numbers.size()));
                own.push_back(found->second);
            });
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        grams.insert(grams.end(), own.begin(), own.end());
        gramStarts.push_back(quint32(grams.size()));
    }
    std::vector<quint32> counts(numbers.size() + 1, 0);
    for (const quint32 gram : grams)
        ++counts[gram + 1];
    for (std::size_t i = 1; i < counts.size(); ++i)
        counts[i] += counts[i - 1];
    m_positions.resize(grams.size());
    std::vector<quint32> filled(counts.begin(), counts.end() - 1);
    for (std::size_t title = 0; title + 1 < gramStarts.size(); ++title) {
        for (quint32 i = gramStarts[title]; i < gramStarts[title + 1]; ++i)
            m_positions[filled[grams[i]]++] = int(title);
    }
    std::vector<std::pair<quint64, quint32>> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    m_keys.reserve(sorted.size());
    m_lists.reserve(sorted.size());
    for (const auto &[key, number] : sorted) {
        m_keys.push_back(key);
        m_lists.push_back({counts[number], counts[number + 1] - counts[number]});
    }
}

const TitleGrams::List *TitleGrams::find(quint64 key) const
{
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (found == m_keys.end() || *found != key)
        return nullptr;
    return &m_lists[std::size_t(found - m_keys.begin())];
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
    std::vector<const List *> lists;
    bool single = true;
    visitGrams(infix, [&](quint64 key) {
        const bool isPair = (key & kSingle) != kSingle;
        if (isPair && single) {
            lists.clear();
            single = false;
        }
        if (isPair == !single)
            lists.push_back(find(key));
    });
    if (lists.empty())
        return std::vector<int>();
    if (std::find(lists.begin(), lists.end(), nullptr) != lists.end())
        return std::vector<int>(); // a character or pair no title holds
    std::sort(lists.begin(), lists.end(),
              [](const List *a, const List *b) { return a->count < b->count; });
    const auto begin = [&](const List *list) {
        return m_positions.begin() + list->first;
    };
    const auto end = [&](const List *list) {
        return m_positions.begin() + list->first + list->count;
    };
    if (lists.size() == 1)
        return std::vector<int>(begin(lists[0]), end(lists[0]));
    std::vector<int> common;
    common.reserve(lists[0]->count);
    std::set_intersection(begin(lists[0]), end(lists[0]), begin(lists[1]), end(lists[1]),
                          std::back_inserter(common));
    return common;
}

} // namespace songtao
