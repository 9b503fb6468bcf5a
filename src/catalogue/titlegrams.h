#pragma once

#include <QByteArrayView>

#include <optional>
#include <vector>

namespace songtao {

// Which titles hold each character and each pair of neighbouring
// characters, characters read as the like() matcher reads GBK (one, two or
// four bytes). A title that holds a text at a character's start holds all
// of the text's characters and pairs, so a search need only look at the
// titles on the shortest of those lists: a few dozen instead of the whole
// catalogue.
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
    struct List
    {
        quint32 first;
        quint32 count;
    };
    const List *find(quint64 key) const;

    std::vector<quint64> m_keys; // ascending
    std::vector<List> m_lists; // beside m_keys
    std::vector<int> m_positions; // every list end to end
};

} // namespace songtao
