/*
 * Checks texts before they are stored. textRefusal tests length first, then control characters,
 * then lone surrogates, and gives only the first message that applies, so an overlong text is
 * refused for length whatever it holds. keyRefusal adds one rule for keys: no blanks at either
 * end.
 */
#include "common/cleankey.h"

#include "common/numbertext.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

QString textRefusal(const QString &value, const QString &name)
{
    if (value.size() > kMaxTextCharacters)
        return name + u"超过 "_s + integerText(kMaxTextCharacters) + u" 字"_s;
    if (hasControlCharacter(value))
        return name + u"中不能有换行、制表符等控制字符"_s;
    if (!value.isValidUtf16())
        return name + u"中含有无效的字符"_s;
    return {};
}

QString keyRefusal(const QString &key, const QString &keyName)
{
    if (QString refusal = textRefusal(key, keyName); !refusal.isEmpty())
        return refusal;
    // An empty key passes here; only a key with characters can start or end with a blank.
    if (!key.isEmpty() && (key.front().isSpace() || key.back().isSpace()))
        return keyName + u"的首尾不能有空格"_s;
    return {};
}

} // namespace songtao
