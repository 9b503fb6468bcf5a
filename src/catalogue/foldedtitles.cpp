/*
 * Keeps every title's GBK bytes, with ASCII letters folded, end to end in one buffer, and an
 * offsets vector marking where each title ends, then answers like() patterns over them. match
 * takes one of four paths: every non-NULL title, the pattern's own matcher on each title,
 * TitleGrams candidates checked with holds, or one memmem sweep over the whole buffer. A find
 * counts only when it begins on a character boundary, which startsCharacter checks by walking the
 * title from its start.
 */
#include "catalogue/foldedtitles.h"

#include "catalogue/titlegrams.h"
#include "common/gbk.h"
#include "store/gbklike.h"

#include <algorithm>
#include <cstring>

namespace songtao {

FoldedTitles::FoldedTitles() = default;
FoldedTitles::~FoldedTitles() = default;

void FoldedTitles::append(QByteArrayView gbkTitle, bool isNull)
{
    // The flag is pushed even for a NULL title, whose end offset equals its start, so it takes an
    // empty span and positions stay aligned with append order.
    m_nullTitle.push_back(isNull);
    if (!isNull)
        appendFoldedGbkAscii(m_titles, gbkTitle);
    m_starts.push_back(m_titles.size());
}

QByteArrayView FoldedTitles::title(int position) const
{
    const qsizetype start = m_starts[std::size_t(position)];
    return QByteArrayView(m_titles.constData() + start,
                          m_starts[std::size_t(position) + 1] - start);
}

void FoldedTitles::prepare() const
{
    std::call_once(m_gramsMade,
                   [this] { m_grams = std::make_unique<TitleGrams>(m_titles, m_starts); });
}

const TitleGrams *FoldedTitles::grams() const
{
    // Every call bumps the counter. The first returns null unless prepare() already ran, so a lone
    // search scans instead of paying for the grams. The second call builds them.
    if (++m_searches < 2 && !m_grams)
        return nullptr;
    prepare();
    return m_grams.get();
}

bool FoldedTitles::startsCharacter(int position, qsizetype at) const
{
    const QByteArrayView text = title(position);
    qsizetype offset = 0;
    const qsizetype wanted = at - m_starts[std::size_t(position)];
    // Steps over whole characters by gbkCharLength. Landing past `wanted` means the find began
    // inside a character, for example on its second byte.
    while (offset < wanted)
        offset += gbkCharLength(text, offset);
    return offset == wanted;
}

bool FoldedTitles::holds(int position, QByteArrayView infix) const
{
    const qsizetype end = m_starts[std::size_t(position) + 1];
    const char *base = m_titles.constData();
    for (qsizetype from = m_starts[std::size_t(position)]; end - from >= infix.size();) {
        const void *found =
            memmem(base + from, std::size_t(end - from), infix.data(), std::size_t(infix.size()));
        if (found == nullptr)
            return false;
        const qsizetype at = static_cast<const char *>(found) - base;
        if (startsCharacter(position, at))
            return true;
        // A find that starts inside a character is retried one byte later, not after the whole
        // infix, so an overlapping real occurrence is not skipped.
        from = at + 1;
    }
    return false;
}

std::vector<int> FoldedTitles::match(const GbkLikePattern &pattern) const
{
    std::vector<int> hits;
    const int count = size();
    if (pattern.matchesAnything()) {
        for (int i = 0; i < count; ++i) {
            if (!m_nullTitle[std::size_t(i)])
                hits.push_back(i);
        }
        return hits;
    }
    const std::optional<QByteArray> infix = pattern.foldedInfix();
    if (!infix) {
        // Wildcards inside the text: each title through the matcher itself.
        for (int i = 0; i < count; ++i) {
            if (!m_nullTitle[std::size_t(i)] && pattern.matches(title(i)))
                hits.push_back(i);
        }
        return hits;
    }
    // The titles that hold all of the text's characters and pairs, each
    // searched on its own.
    if (const TitleGrams *made = grams()) {
        if (const std::optional<std::vector<int>> candidates = made->candidates(*infix)) {
            for (const int position : *candidates) {
                if (!m_nullTitle[std::size_t(position)] && holds(position, *infix))
                    hits.push_back(position);
            }
            return hits;
        }
    }
    // One byte search over all titles at once; a find counts when it lies
    // inside one title and starts on one of its characters (GBK's second
    // bytes may look like ASCII letters or like the first half of another
    // character).
    const char *base = m_titles.constData();
    const qsizetype total = m_titles.size();
    qsizetype from = 0;
    while (from < total) {
        const void *found = memmem(base + from, std::size_t(total - from), infix->constData(),
                                   std::size_t(infix->size()));
        if (found == nullptr)
            break;
        const qsizetype at = static_cast<const char *>(found) - base;
        // upper_bound gives the first title start past the find, and the title before it holds
        // that byte; empty titles sharing a start are passed over. With titles "ab" and "cd"
        // (starts 0, 2, 4), "bc" is found at 1. It lands in title 0, whose end is 2, and 1 + 2 > 2
        // rejects it as spanning two titles.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), at);
        const int position = int(next - m_starts.begin()) - 1;
        const qsizetype end = *next;
        if (at + infix->size() <= end && !m_nullTitle[std::size_t(position)]
            && startsCharacter(position, at)) {
            hits.push_back(position);
            from = end; // one hit per title
        } else {
            from = at + 1;
        }
    }
    return hits;
}

} // namespace songtao
