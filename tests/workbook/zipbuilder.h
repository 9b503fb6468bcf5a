#pragma once

#include "support/tempfolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <utility>
#include <vector>

#include <zip.h>

namespace songtao::test {

// A ZIP archive made by minizip's writer, entry by entry in the given order
// and with the given deflate level (0 stores); empty when minizip fails.
inline QByteArray buildZip(const std::vector<std::pair<QByteArray, QByteArray>> &entries,
                           int level = 6)
{
    TempFolder folder;
    const QByteArray path = QFile::encodeName(folder.file(QStringLiteral("built.zip")));
    zipFile zip = zipOpen(path.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    bool ok = true;
    for (const auto &[name, data] : entries) {
        zip_fileinfo info{};
        ok = ok
            && zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   level == 0 ? 0 : Z_DEFLATED, level)
                == ZIP_OK
            && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok ? readFileBytes(QFile::decodeName(path)) : QByteArray();
}

} // namespace songtao::test
