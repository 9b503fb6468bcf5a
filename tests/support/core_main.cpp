#include <QCoreApplication>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Core tests need an application object only for the program's folder and
// for text codecs; they never show anything.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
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
