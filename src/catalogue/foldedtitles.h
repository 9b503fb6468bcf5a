#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <mutex>
#include <vector>

namespace songtao {

class GbkLikePattern;
class TitleGrams;

// Titles as the like() matcher compares them: GBK bytes with the ASCII
// letters folded, all end to end, searched with memmem. A title matches a
// pattern exactly when the database's like() would match it (same
// characters, same case rule, NULL titles never), and the hits come in the
// order the titles were added.
class FoldedTitles
{
public:
    FoldedTitles();
    ~FoldedTitles();
    FoldedTitles(const FoldedTitles &) = delete;
    FoldedTitles &operator=(const FoldedTitles &) = delete;

    // A NULL title is kept as an empty one that nothing matches.
    void append(QByteArrayView gbkTitle, bool isNull = false);
    int size() const { return int(m_nullTitle.size()); }
    bool isNull(int position) const { return m_nullTitle[std::size_t(position)]; }

    // Positions of the titles like `pattern`. From the second search on, a
    // text without wildcards looks only at the titles that hold all of its
    // characters and pairs (TitleGrams), made then once: a command searches
    // once, and one walk over all titles costs less than making the grams.
    // One thread at a time.
    std::vector<int> match(const GbkLikePattern &pattern) const;
    // Makes the grams now, for a caller that knows many searches will come.
    void prepare() const;

private:
    QByteArrayView title(int position) const;
    bool startsCharacter(int position, qsizetype at) const;
    // Whether title `position` holds `infix` starting on one of its characters.
    bool holds(int position, QByteArrayView infix) const;
    const TitleGrams *grams() const;

    // Title i runs from m_starts[i] to m_starts[i + 1].
    QByteArray m_titles;
    std::vector<qsizetype> m_starts{0};
    std::vector<bool> m_nullTitle;
    mutable int m_searches = 0;
    mutable std::once_flag m_gramsMade;
    mutable std::unique_ptr<TitleGrams> m_grams;
};

} // namespace songtao
