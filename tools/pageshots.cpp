// Saves a picture of the login window and of every page of the main window
// (and of the statistics over all lendings, the overdue print preview and
// its PDF, the print previews of the printing page and the upkeep dialogs)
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
#include "catalogue/bookformpage.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "printing/printingpage.h"
#include "readers/schoolyearpage.h"
#include "reports/overduepage.h"
#include "reports/overdueprint.h"
#include "reports/statspage.h"
#include "session/pagecontext.h"
#include "session/schoolname.h"
#include "session/session.h"
#include "store/bookstable.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLibraryInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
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

// The print preview a button of the printing page opens, saved and closed
// as soon as it shows.
bool savePreview(QWidget *page, const QString &button, const QString &path)
{
    auto *target = page->findChild<QPushButton *>(button);
    if (target == nullptr)
        return false;
    bool saved = false;
    QTimer::singleShot(300, page, [&saved, path] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            saved = save(dialog, path);
            dialog->close();
        }
    });
    target->click();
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
    // The labels of the first books and the cards of the first class, as
    // the preview shows them.
    if (auto *printing = window.findChild<PrintingPage *>()) {
        QStringList numbers;
        if (std::optional<TableRows> books = BooksTable(session.database()).page(8, 0)) {
            while (books->next())
                numbers.append(books->value(fieldIndex(BookField::BookNumber)));
        }
        printing->addBookNumbers(numbers);
        for (int page = 0; page < tabs->count(); ++page) {
            if (tabs->page(page) == printing)
                tabs->setCurrentIndex(page);
        }
        ok = save(&window, pictures + u"/printing.png"_s) && ok;
        ok = savePreview(printing, u"按钮_预览标签"_s, pictures + u"/preview-labels.png"_s) && ok;
        ok = savePreview(printing, u"按钮_预览借书证"_s, pictures + u"/preview-cards.png"_s) && ok;
    }
    // The upkeep dialogs, filled from the same library.
    if (const auto plan = planSchoolYear(session.database())) {
        SchoolYearDialog schoolYear(*plan);
        schoolYear.show();
        ok = save(&schoolYear, pictures + u"/schoolyear.png"_s) && ok;
    }
    if (auto rows = BooksTable(session.database()).page(1, 0); rows && rows->next()) {
        BookFormDialog form(u"修改图书"_s, rows->values(), {});
        form.show();
        ok = save(&form, pictures + u"/bookform.png"_s) && ok;
    }
    // The statistics of every lending on record, beside those of this term.
    if (auto *stats = window.findChild<StatsPage *>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            if (tabs->page(page) == stats)
                tabs->setCurrentIndex(page);
        }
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
