#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace songtao::xls {

// Texts kept end to end in one buffer, with where each one ends: a sheet of
// a million texts costs their characters and four bytes more each, where a
// QString apiece costs a heap block of its own besides (some 60 bytes for a
// short text, more than the text itself). The buffer is UTF-16, as the
// texts are read: whatever a text holds comes back unchanged, and a Chinese
// character takes two bytes, not UTF-8's three.
class TextList
{
public:
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    // Room for `texts` more texts.
    void reserve(size_t texts) { m_ends.reserve(m_ends.size() + texts); }

    // False, with nothing added, once the buffer would pass 4 G characters:
    // a workbook is capped far below that before it is read.
    bool append(QStringView text);
    // Every text of `other`, after these.
    bool appendAll(const TextList &other);

    // The text at `index`; empty past the last.
    QString at(size_t index) const;
    bool isEmptyAt(size_t index) const;

private:
    qsizetype startOf(size_t index) const { return index == 0 ? 0 : m_ends[index - 1]; }

    QString m_characters;
    std::vector<quint32> m_ends;
};

} // namespace songtao::xls
