#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace songtao {

// Which titles hold each character and each pair of neighbouring
// characters, characters read as the like() matcher reads GBK (one, two or
// four bytes). A title that holds a text at a character's start holds all
// of the text's characters and pairs, so a search need only look at the
// titles on the shortest of those lists: a few dozen instead of the whole
// catalogue.
//
// The lists are kept by a hash of the character or pair in a table sized
// to the catalogue, so two of them may share a list: a list may name more
// titles than hold its pair, never fewer. Made with two counting passes
// over the titles and no map, so that making them costs a few walks over
// the catalogue.
class TitleGrams
{
public:
    // `titles` all end to end, title i from starts[i] to starts[i + 1].
    TitleGrams(QByteArrayView titles, const std::vector<qsizetype> &starts);

    // Positions, ascending, of the titles that may hold `infix` (folded GBK
    // bytes of whole characters) at a character's start: every title that
    // does is among them. Nothing when the text's characters cannot be read
    // the way a title's are (a stray lead byte), so the grams cannot tell.
    std::optional<std::vector<int>> candidates(QByteArrayView infix) const;

private:
    quint32 bucket(quint64 key) const;

    quint64 m_mask = 0; // buckets - 1, a power of two
    std::vector<quint32> m_firsts; // bucket b's titles: m_firsts[b] to m_firsts[b + 1]
    std::vector<int> m_positions; // every bucket's titles, ascending within each
};

} // namespace songtao
