#include "app/appfont.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/messageboxdialogs.h"
#include "app/passwordfile.h"
#include "app/singleinstance.h"
#include "app/verificationcode.h"
#include "app/windowstart.h"
#include "cli/commandline.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/programend.h"
#include "session/deskserver.h"
#include "session/libraryfolder.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "workbook/workbooklink.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's own texts in Chinese: the standard buttons read 确定 / 取消, and the
// command-line parser's errors are Chinese too.
void installQtTranslation(QTranslator &translator)
{
    if (translator.load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// A command (or --help, --version, --date) makes a command line: it runs
// without a window, and without a display.
int runCommand(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    std::unique_ptr<QCoreApplication> application;
    if (songtao::cli::commandLineDraws(arguments)) {
        // Text in a PDF needs fonts, which need Qt's GUI part; the offscreen
        // platform gives them without a display (over SSH, from cron).
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(u"songtao-library"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(LIBRARY_VERSION));
    QTranslator qtTranslator;
    installQtTranslation(qtTranslator);
    return songtao::cli::runCommandLine(QCoreApplication::arguments());
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<songtao::WindowStart> start = songtao::windowStart(arguments);
    if (!start)
        return runCommand(argc, argv);

    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"songtao-library"_s);
    QGuiApplication::setDesktopFileName(u"cn.songtao.Library"_s);
    QTranslator qtTranslator;
    installQtTranslation(qtTranslator);
    songtao::applyApplicationFont();
    songtao::MessageBoxDialogs dialogs;

    // The command line's address wins over the one this desk keeps, and so
    // does a folder named on it.
    const QString serverAddress =
        start->dataFolder.isEmpty() ? songtao::startServerAddress(start->serverAddress) : QString();
    if (const QString refusal = songtao::serverAddressRefusal(serverAddress);
        !serverAddress.isEmpty() && !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        dialogs.notify(refusal, songtao::kNoticeTitle, songtao::MessageIcon::Error);
        return 2;
    }

    // The library's folder is made on the first start, so that the data page
    // can show it and a backup has somewhere to go before the first lending
    // (on a server too: the desk's backups are kept there).
    const QString libraryFolder =
        start->dataFolder.isEmpty() ? songtao::defaultLibraryFolder() : start->dataFolder;
    songtao::makeLibraryFolder(libraryFolder);
    songtao::Session session(libraryFolder);
    session.setServerAddress(serverAddress);

    songtao::SingleInstance instance(session.onServer()
                                         ? songtao::SingleInstance::keyForServer(session.location())
                                         : songtao::SingleInstance::keyFor(session.databasePath()));
    if (!instance.claim())
        return 0;

    songtao::SystemClock clock;
    songtao::PasswordFile passwordFile(songtao::PasswordFile::defaultPath());
    songtao::ClockSeededRandom random;
    songtao::PageContext context{session, dialogs, clock};

    // Ending the program is immediate, with exit code 0, from wherever it is
    // asked for; no destructor runs, so the workbooks still open write their
    // rows and the library is closed on the way out.
    songtao::setProgramEndHandler([&session, &instance] {
        songtao::WorkbookLink::flushAll();
        session.close();
        instance.release();
        std::fflush(nullptr);
        std::_Exit(0);
    });

    QPointer<songtao::LoginWindow> loginWindow =
        new songtao::LoginWindow(dialogs, passwordFile, random);
    std::unique_ptr<songtao::MainWindow> mainWindow;
    dialogs.setParent(loginWindow);
    QObject::connect(loginWindow, &songtao::LoginWindow::loginAccepted, loginWindow, [&] {
        dialogs.setParent(nullptr);
        mainWindow = std::make_unique<songtao::MainWindow>(context, passwordFile, loginWindow);
        dialogs.setParent(mainWindow.get());
        mainWindow->show();
    });
    loginWindow->show();

    QObject::connect(&instance, &songtao::SingleInstance::activationRequested, &application, [&] {
        QWidget *window =
            mainWindow ? static_cast<QWidget *>(mainWindow.get()) : loginWindow.data();
        if (window == nullptr)
            return;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    });

    QApplication::exec();
    mainWindow.reset();
    delete loginWindow;
    return 0;
}
