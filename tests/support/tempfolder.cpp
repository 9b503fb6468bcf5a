/*
 * Points the program folder at a fresh temporary folder for one object's lifetime and clears that
 * override on destruction. It also provides small helpers to read and write whole files.
 */
#include "support/tempfolder.h"

#include "common/programfolder.h"
#include "store/schema.h"

#include <QFile>

namespace songtao::test {

TempFolder::TempFolder()
{
    overrideProgramFolder(m_dir.path());
}

TempFolder::~TempFolder()
{
    overrideProgramFolder({});
}

QString databaseFile()
{
    return programFolder() + u'/' + kDatabaseFileName;
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace songtao::test
