#include "common/filechoice.h"

#include "common/outputguard.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The folders live in the user's own settings (QSettings), not in the
// library file: a folder names a place on this computer, which means nothing
// once the file is restored from a backup or carried to another machine, and
// choosing a file must never write to a library that was only read.
QString settingsKey(FileKind kind)
{
    switch (kind) {
    case FileKind::BookWorkbook:
        return u"folders/bookWorkbook"_s;
    case FileKind::ReaderWorkbook:
        return u"folders/readerWorkbook"_s;
    case FileKind::ReportExport:
        return u"folders/reportExport"_s;
    case FileKind::Stocktake:
        return u"folders/stocktake"_s;
    case FileKind::Chart:
        return u"folders/chart"_s;
    }
    return u"folders/other"_s;
}

} // namespace

QString datedFileName(const QString &stem, const QDate &day, const QString &suffix)
{
    return stem + day.toString(u"yyyy-MM-dd"_s) + u'.' + suffix;
}

QString fileChoiceStart(FileKind kind, const QString &fallbackFolder, const QString &suggestedName)
{
    QString folder = QSettings().value(settingsKey(kind)).toString();
    // A remembered folder that was since removed (a USB stick taken out)
    // would open the dialog somewhere arbitrary.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = fallbackFolder;
    if (suggestedName.isEmpty())
        return folder;
    return folder.isEmpty() ? suggestedName : QDir(folder).filePath(suggestedName);
}

QString chooseFileOf(Dialogs &dialogs, FileKind kind, FileChoiceMode mode,
                     const QString &fallbackFolder, const QString &suggestedName)
{
    QString path = dialogs.chooseFile(mode, fileChoiceStart(kind, fallbackFolder, suggestedName));
    if (mode == FileChoiceMode::Save)
        path = savableChoice(dialogs, path);
    if (!path.isEmpty())
        QSettings().setValue(settingsKey(kind), QFileInfo(path).absolutePath());
    return path;
}

QString savableChoice(Dialogs &dialogs, const QString &path)
{
    const QString refusal = outputRefusal(path);
    if (refusal.isEmpty())
        return path;
    dialogs.notify(refusal, kNoticeTitle, MessageIcon::Warning);
    return {};
}

} // namespace songtao
