/*
 * Checks made before an import writes anything. rowRefusal gives the first reason a row cannot be
 * stored, storedRowBytes estimates what a row adds to the file, and acceptImportSize lets a large
 * total through only on a yes.
 */
#include "transfer/importlimits.h"

#include "common/cleankey.h"
#include "common/dialogs.h"
#include "common/gbk.h"
#include "common/numbertext.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QString rowRefusal(const QString &key, const QString &keyName, const QStringList &values)
{
    // The key is checked before the cells, so a row with both a bad key and a long cell reports
    // the key.
    if (QString refusal = keyRefusal(key, keyName); !refusal.isEmpty())
        return refusal;
    // The first offending cell decides the message, and length is checked before control
    // characters.
    for (const QString &value : values) {
        if (value.size() > kMaxCellCharacters)
            return u"单元格文字超过 "_s + integerText(kMaxCellCharacters) + u" 字"_s;
        if (hasControlCharacter(value))
            return u"单元格中不能有换行、制表符等控制字符"_s;
    }
    return {};
}

qint64 storedRowBytes(const QStringList &values)
{
    // A record header byte or two per column, the row's id, size and cell
    // pointer: about a dozen bytes besides the texts.
    qint64 bytes = 12;
    // Each value costs its GBK bytes plus two, so a row of sixteen empty texts estimates 12 + 32 =
    // 44 bytes.
    for (const QString &value : values)
        bytes += 2 + toGbk(value).size();
    return bytes;
}

bool acceptImportSize(qint64 bytes, LargeImport large, Dialogs &dialogs)
{
    if (bytes <= kLargeImportBytes)
        return true;
    // Whole megabytes, rounded down: 150,400,000 bytes shows as 150 MB.
    const QString size = integerText(bytes / 1'000'000) + u" MB"_s;
    if (large == LargeImport::Refuse) {
        dialogs.notify(u"导入的数据约 "_s + size
                           + u"，会使数据库文件增大超过 100 MB，未导入任何数据"_s,
                       kNoticeTitle);
        return false;
    }
    return dialogs.confirm(
        u"导入的数据约 "_s + size
            + u"，会使数据库文件增大超过 100 MB，以后每次启动和备份都会变慢。确定导入吗？"_s,
        kWarningTitle);
}

} // namespace songtao
