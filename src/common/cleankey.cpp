#include "common/cleankey.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QString keyRefusal(const QString &key, const QString &keyName)
{
    if (!key.isValidUtf16())
        return keyName + u"中含有无效的字符"_s;
    if (!key.isEmpty() && (key.front().isSpace() || key.back().isSpace()))
        return keyName + u"的首尾不能有空格"_s;
    return {};
}

} // namespace songtao
