#include "workbook/workbookfile.h"

#include "common/atomicfile.h"

#include <QFile>
#include <QFileInfo>

namespace songtao {

QByteArray readWorkbookFile(const QString &path)
{
    constexpr qint64 kLargest = 256LL * 1024 * 1024;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > kLargest)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest)
        return {};
    return file.readAll();
}

bool writeWorkbookFile(const QString &path, const QByteArray &bytes)
{
    return writeFileAtomically(path, bytes);
}

} // namespace songtao
