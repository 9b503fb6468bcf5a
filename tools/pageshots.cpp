// Saves a picture of the login window and of every page of the main window
// (and of the statistics over all lendings, the overdue print preview and
// its PDF),
// on the library in a given folder, for looking at the windows as a person
// would without clicking through them:
//
//   pageshots <data folder> <picture folder> [width height]
//
// Run it under Xvfb or with QT_QPA_PLATFORM=offscreen; a library with some
// books and readers in it shows the lists filled.
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/passwordfile.h"
#include "app/tabcontrol.h"
#include "app/verificationcode.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "reports/overduepage.h"
#include "reports/overdueprint.h"
#include "reports/statspage.h"
#include "session/pagecontext.h"
#include "session/schoolname.h"
#include "session/session.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLibraryInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTranslator>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Boxes are written to standard error instead of waiting for a click.
class PrintedDialogs final : public Dialogs
{
public:
    void notify(const QString &text, const QString &, MessageIcon) override
    {
        std::fprintf(stderr, "notice: %s\n", text.toUtf8().constData());
    }
    bool confirm(const QString &, const QString &) override { return false; }
    QString chooseFile(FileChoiceMode, const QString &) override { return {}; }
};

bool save(QWidget *widget, const QString &path)
{
    QApplication::processEvents();
    const bool saved = widget->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.toUtf8().constData());
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fputs("usage: pageshots <data folder> <picture folder> [width height]\n", stderr);
        return 2;
    }
    QTranslator translator;
    if (translator.load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    QFont font = QApplication::font();
    font.setPixelSize(12); // the forms are laid out for 12-pixel text
    QApplication::setFont(font);

    const QString pictures = QDir(args[2]).absolutePath();
    QDir().mkpath(pictures);
    Session session(QDir(args[1]).absolutePath());
    PrintedDialogs dialogs;
    SystemClock clock;
    PageContext context{session, dialogs, clock};
    PasswordFile passwordFile(pictures + u"/stzy.ini"_s);
    ClockSeededRandom random;

    bool ok = true;
    {
        LoginWindow login(dialogs, passwordFile, random);
        login.show();
        ok = save(&login, pictures + u"/login.png"_s) && ok;
    }
    MainWindow window(context, passwordFile, nullptr);
    if (args.size() == 5)
        window.resize(args[3].toInt(), args[4].toInt());
    window.show();
    auto *tabs = window.findChild<TabControl *>(u"高级选择夹1"_s);
    for (int page = 0; tabs != nullptr && page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        ok = save(&window, pictures + u"/page%1.png"_s.arg(page)) && ok;
    }
    // The statistics of every lending on record, beside those of this term.
    if (auto *stats = window.findChild<StatsPage *>()) {
        tabs->setCurrentIndex(tabs->count() - 1);
        stats->findChild<QDateEdit *>(u"日期_起始"_s)->setDate(QDate(2000, 1, 1));
        stats->count();
        ok = save(&window, pictures + u"/stats-all.png"_s) && ok;
    }
    // The overdue notices as the print preview shows them, and as a PDF.
    if (auto *overdue = window.findChild<OverduePage *>()) {
        const QList<OverdueLoan> loans = overdue->shownLoans();
        const NoticeHeading heading{readSchoolName(session.database()), clock.now().date()};
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter *target) { paintOverdueNotices(*target, loans, heading); });
        preview.resize(900, 1000);
        preview.show();
        ok = save(&preview, pictures + u"/overdue-preview.png"_s) && ok;
        ok = overdue->writePdf(pictures + u"/overdue.pdf"_s) && ok;
    }
    return ok && tabs != nullptr ? 0 : 1;
}
