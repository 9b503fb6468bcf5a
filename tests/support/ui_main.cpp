#include <QApplication>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Window and page tests need a QApplication. Test discovery runs the binary
// at build time without a display, so the offscreen platform is the default.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Remembered file folders and other per-user settings go to a folder of
    // the run's own, never to the home folder of whoever runs the tests.
    const QTemporaryDir userSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());
    // So do the libraries' soundness marks, here and in the programs the
    // tests start.
    const QTemporaryDir userCache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(userCache.path()));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
