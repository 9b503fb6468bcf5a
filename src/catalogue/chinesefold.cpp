#include "catalogue/chinesefold.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace songtao {
namespace {

// A transliterator is slow to make and to run on short texts, and titles
// repeat a few thousand characters: each character goes through it once,
// and its answer is kept.
class CharacterCache
{
public:
    explicit CharacterCache(const char *id)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id),
                                                                   UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_transliterator.reset();
    }

    // The transliteration of one character; the character itself when ICU
    // has no transliterator (its data missing) or nothing to change.
    const QString &of(char32_t character)
    {
        auto found = m_known.find(character);
        if (found != m_known.end())
            return *found;
        QString out = QString::fromUcs4(&character, 1);
        if (m_transliterator) {
            icu::UnicodeString text(static_cast<UChar32>(character));
            m_transliterator->transliterate(text);
            out = QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
        }
        return *m_known.insert(character, out);
    }

private:
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<char32_t, QString> m_known;
};

bool isHan(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x20000 && c <= 0x3134F) || (c >= 0xF900 && c <= 0xFAFF);
}

quint32 letterBit(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return 1U << (c - U'a');
    if (c >= U'A' && c <= U'Z')
        return 1U << (c - U'A');
    return 0;
}

// Second readings common in titles whose first letter differs from the one
// ICU gives (ICU: 行 xing, 乐 le, 长 zhang, …).
quint32 otherReadings(char32_t c)
{
    static const QHash<char32_t, char32_t> other{
        {U'乐', U'y'}, {U'長', U'c'}, {U'长', U'c'}, {U'重', U'c'}, {U'藏', U'z'}, {U'调', U't'},
        {U'传', U'z'}, {U'朝', U'z'}, {U'曾', U'z'}, {U'单', U's'}, {U'降', U'x'}, {U'解', U'x'},
        {U'校', U'j'}, {U'省', U'x'}, {U'给', U'j'}, {U'会', U'k'}, {U'弹', U't'}, {U'参', U's'},
        {U'便', U'p'}, {U'率', U's'}, {U'种', U'c'}, {U'厦', U'x'}, {U'仇', U'q'}, {U'区', U'o'},
        {U'曝', U'b'}, {U'樂', U'y'}, {U'行', U'h'},
    };
    return letterBit(other.value(c, 0));
}

} // namespace

QString foldTraditional(const QString &text)
{
    thread_local CharacterCache simplified("Traditional-Simplified");
    QString folded;
    folded.reserve(text.size());
    for (char32_t c : text.toUcs4())
        folded += c < 0x80 ? QString(QChar(char16_t(c))) : simplified.of(c);
    return folded;
}

QList<InitialsChar> titleInitials(const QString &title)
{
    thread_local CharacterCache latin("Han-Latin; Latin-ASCII");
    QList<InitialsChar> out;
    out.reserve(title.size());
    for (char32_t c : title.toUcs4()) {
        quint32 letters = letterBit(c);
        if (isHan(c)) {
            const QString reading = latin.of(c);
            if (!reading.isEmpty())
                letters |= letterBit(reading.at(0).unicode());
            letters |= otherReadings(c);
        }
        out.append({c, letters});
    }
    return out;
}

bool matchesInitials(const QList<InitialsChar> &title, const QString &typed)
{
    const QList<uint> wanted = typed.toUcs4();
    const auto fits = [](const InitialsChar &at, char32_t want) {
        if (const quint32 bit = letterBit(want))
            return (at.letters & bit) != 0;
        return at.character == want;
    };
    for (qsizetype start = 0; start + wanted.size() <= title.size(); ++start) {
        qsizetype i = 0;
        while (i < wanted.size() && fits(title[start + i], wanted[i]))
            ++i;
        if (i == wanted.size())
            return true;
    }
    return false;
}

} // namespace songtao
