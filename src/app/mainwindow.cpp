#include "app/mainwindow.h"

#include "app/passwordpage.h"
#include "app/pictures.h"
#include "app/tabcontrol.h"
#include "app/windowcolours.h"
#include "app/windowframe.h"
#include "catalogue/bookspage.h"
#include "catalogue/searchpage.h"
#include "circulation/lendingpage.h"
#include "circulation/reservationspage.h"
#include "circulation/scanpage.h"
#include "common/dialogs.h"
#include "common/programend.h"
#include "maintenance/damagedlibrary.h"
#include "maintenance/datapage.h"
#include "maintenance/rescuenote.h"
#include "printing/printingpage.h"
#include "readers/readerspage.h"
#include "reports/overduepage.h"
#include "reports/reportpage.h"
#include "reports/statspage.h"
#include "session/librarywatch.h"
#include "session/pagecontext.h"
#include "session/session.h"
#include "stocktake/stocktakepage.h"
#include "ui_mainwindow.h"
#include "widgets/formsettings.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

constexpr int kLendingPageIndex = 6;
const QString kReadersPageName = QStringLiteral("读者管理");
const QString kDataPageName = QStringLiteral("数据管理");

// The box each page opens with the cursor in, its text selected so that
// typing or a scan replaces it. Pages that place their own focus (lending,
// scanning) are not listed.
const QStringList kFirstBoxes = {
    QStringLiteral("编辑框_旧密码"), QStringLiteral("编辑框_要搜索的书名"),
    QStringLiteral("编辑框_转到借书证号"),
    QStringLiteral("编辑框1"), // the report's year
};

WindowPlacement placementOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return WindowPlacement::Minimised;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowPlacement::Maximised;
    return WindowPlacement::Normal;
}

} // namespace

MainWindow::MainWindow(PageContext &context, const PasswordFile &passwordFile, QWidget *loginWindow,
                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::MainWindow>()),
      m_context(context)
{
    loadPictures();
    m_ui->setupUi(this);
    setGeometry(50, 50, 800, 600);
    setMinimumSize(kMinimumWindowWidth, kMinimumWindowHeight);
    setWindowIcon(m_ui->图片框_图标->pixmap());
    // Zone tracking sees the pointer only over the window's own background:
    // the icon, the picture buttons and the tab control keep it to themselves.
    setMouseTracking(true);
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->图片框_图标), static_cast<QWidget *>(m_ui->图形按钮_最小化),
          static_cast<QWidget *>(m_ui->图形按钮_最大化),
          static_cast<QWidget *>(m_ui->图形按钮_还原),
          static_cast<QWidget *>(m_ui->图形按钮_关闭)}) {
        control->setAttribute(Qt::WA_NoMousePropagation);
        control->setMouseTracking(true);
    }

    // The title is drawn on the background: the pointer over it is the
    // window's, for the zones and for dragging.
    m_ui->透明标签1->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_ui->图形按钮_关闭, &QToolButton::clicked, this, [] { endProgram(); });
    connect(m_ui->图形按钮_最小化, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_ui->图形按钮_最大化, &QToolButton::clicked, this, &MainWindow::maximise);
    connect(m_ui->图形按钮_还原, &QToolButton::clicked, this, &MainWindow::restore);

    addPages(passwordFile);
    addRescueBanner();
    m_watch = new LibraryWatch(m_context.session.database(), this);
    connect(m_watch, &LibraryWatch::changedElsewhere, this, &MainWindow::refreshShownPage);
    connect(m_ui->高级选择夹1, &TabControl::currentChanged, this, &MainWindow::pageChanged);
    addPageKeys();
    setUp(loginWindow);
}

MainWindow::~MainWindow()
{
    m_context.session.close();
}

void MainWindow::addPages(const PasswordFile &passwordFile)
{
    TabControl *tabs = m_ui->高级选择夹1;
    m_passwordPage = new PasswordPage(m_context.dialogs, passwordFile);
    m_dataPage = new DataPage(m_context);
    m_booksPage = new BooksPage(m_context);
    m_reportPage = new ReportPage(m_context);
    m_readersPage = new ReadersPage(m_context);
    m_searchPage = new SearchPage(m_context);
    m_lendingPage = new LendingPage(m_context);
    m_scanPage = new ScanPage(m_context);
    m_printingPage = new PrintingPage(m_context);
    m_reservationsPage = new ReservationsPage(m_context);
    connect(m_dataPage, &DataPage::libraryReplaced, this, [this] {
        m_watch->arm();
        m_readerListPending = true;
        m_searchPage->startBrowsing();
        showRescueNote();
    });
    // In index order: the set-up selects by index, the page change step
    // compares names.
    for (QWidget *page :
         {static_cast<QWidget *>(m_passwordPage), static_cast<QWidget *>(m_dataPage),
          static_cast<QWidget *>(m_booksPage), static_cast<QWidget *>(m_reportPage),
          static_cast<QWidget *>(m_readersPage), static_cast<QWidget *>(m_searchPage),
          static_cast<QWidget *>(m_lendingPage), static_cast<QWidget *>(m_scanPage)}) {
        tabs->addPage(page, page->windowTitle());
    }
    // Pages added since the first release follow, so the older ones keep
    // their places; the reservations first, beside the counter's pages.
    for (QWidget *page : {static_cast<QWidget *>(m_reservationsPage),
                          static_cast<QWidget *>(new OverduePage(m_context)),
                          static_cast<QWidget *>(new StatsPage(m_context)),
                          static_cast<QWidget *>(new StocktakePage(m_context)),
                          static_cast<QWidget *>(m_printingPage)})
        tabs->addPage(page, page->windowTitle());
    for (int i = 0; i < tabs->count(); ++i)
        letTabLeaveLists(tabs->page(i));
    const auto bringForward = [tabs](QWidget *page) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->page(i) == page)
                tabs->setCurrentIndex(i);
        }
    };
    connect(m_searchPage, &SearchPage::labelsRequested, this,
            [this, bringForward](const QStringList &numbers) {
                m_printingPage->addBookNumbers(numbers);
                bringForward(m_printingPage);
            });
    connect(m_lendingPage, &LendingPage::reservationsRequested, this,
            [this, bringForward] { bringForward(m_reservationsPage); });
}

// Ctrl+Tab and Ctrl+Shift+Tab go round the pages; F2 opens the scan page
// from anywhere in the window.
void MainWindow::addPageKeys()
{
    TabControl *tabs = m_ui->高级选择夹1;
    const auto step = [tabs](int by) {
        tabs->setCurrentIndex((tabs->currentIndex() + by + tabs->count()) % tabs->count());
    };
    const auto key = [this](const QKeySequence &sequence, const std::function<void()> &action) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Tab), [step] { step(1); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [step] { step(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Backtab), [step] { step(-1); });
    // The scan page by itself, wherever later pages were added.
    key(QKeySequence(Qt::Key_F2), [this, tabs] {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->page(i) == m_scanPage)
                tabs->setCurrentIndex(i);
        }
    });
}

// Runs once when the window has been made, before it takes input.
void MainWindow::setUp(QWidget *loginWindow)
{
    if (loginWindow) {
        loginWindow->hide();
        loginWindow->deleteLater();
    }
    m_readerListPending = true;
    m_booksPage->prepareImportPreview();
    m_searchPage->startBrowsing();
    m_ui->高级选择夹1->setCurrentIndex(kLendingPageIndex);
    // A damaged file is dealt with first, in one message of its own; then
    // each table that cannot be made ready is reported, and the set-up goes on.
    const StartOutcome start =
        openLibraryAtStart(m_context.session, m_context.dialogs, m_context.clock);
    if (start.quit) {
        endProgram();
        return;
    }
    for (const QString &message : start.messages)
        m_context.dialogs.notify(message, kNoticeTitle);
    showRescueNote();
    m_watch->arm();
}

void MainWindow::refreshShownPage()
{
    // The other pages compare their stamps when they are shown next.
    QWidget *page = m_ui->高级选择夹1->page(m_ui->高级选择夹1->currentIndex());
    if (page == m_searchPage)
        m_searchPage->refreshIfChanged();
    else if (page == m_lendingPage)
        m_lendingPage->refreshIfChanged();
    else if (page == m_scanPage)
        m_scanPage->refreshIfChanged();
    else if (page == m_reservationsPage)
        m_reservationsPage->refreshIfChanged();
}

void MainWindow::addRescueBanner()
{
    m_rescueBanner = new QLabel(this);
    m_rescueBanner->setObjectName(u"标签_抢救说明"_s);
    m_rescueBanner->setStyleSheet(u"background: #fff3b0; color: #5a3c00; padding: 0 6px;"_s);
    m_rescueBanner->setWordWrap(true);
    m_rescueSeen = new QPushButton(u"知道了"_s, this);
    m_rescueSeen->setObjectName(u"按钮_抢救说明知道了"_s);
    m_rescueSeen->setToolTip(u"已核对数据，不再显示这条说明"_s);
    connect(m_rescueSeen, &QPushButton::clicked, this, [this] {
        if (!dismissRescueNote(m_context.session.database()))
            m_context.dialogs.notify(u"保存设置失败"_s, kNoticeTitle, MessageIcon::Error);
        showRescueNote();
    });
    m_rescueBanner->hide();
    m_rescueSeen->hide();
}

void MainWindow::showRescueNote()
{
    const QString note = m_context.session.database().isOpen()
        ? rescueNote(m_context.session.database())
        : QString();
    // The first line in the band, the whole note (what came back of each
    // table, where the damaged file was kept) when the pointer rests on it.
    m_rescueBanner->setText(note.section(u'\n', 0, 0));
    m_rescueBanner->setToolTip(note);
    m_rescueBanner->setVisible(!note.isEmpty());
    m_rescueSeen->setVisible(!note.isEmpty());
    runLayoutStep();
}

// The reader list is filled on the first visit to its page after login; the
// backup list on every visit to its page.
void MainWindow::pageChanged()
{
    const auto selectedPageName = [this] {
        TabControl *tabs = m_ui->高级选择夹1;
        return tabs->tabText(tabs->currentIndex());
    };
    // Refilled, too, whenever the library changed since (a clearing, an
    // import, a restore, a command run beside the window).
    if (selectedPageName() == kReadersPageName
        && (m_readerListPending
            || m_readerListStamp != m_context.session.database().changeStamp())) {
        m_readersPage->fillReaderList();
        m_readerListPending = false;
        m_readerListStamp = m_context.session.database().changeStamp();
    }
    // Read afresh: the refill runs its own message boxes in between.
    if (selectedPageName() == kDataPageName)
        m_dataPage->refreshBackupList();
    QWidget *page = m_ui->高级选择夹1->page(m_ui->高级选择夹1->currentIndex());
    for (const QString &name : kFirstBoxes) {
        QWidget *box = page ? page->findChild<QWidget *>(name) : nullptr;
        if (auto *edit = qobject_cast<QLineEdit *>(box)) {
            edit->setFocus();
            edit->selectAll();
            break;
        }
        if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(box)) {
            spinBox->setFocus();
            spinBox->selectAll();
            break;
        }
    }
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kWindowBlue);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runLayoutStep();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A state change made by the window system also swaps the buttons.
    if (event->type() == QEvent::WindowStateChange)
        runLayoutStep();
}

void MainWindow::runLayoutStep()
{
    const FrameLayout layout = layoutStep(width(), height(), placementOf(windowState()));
    if (layout.changeButtons) {
        m_ui->图形按钮_还原->setVisible(!layout.maximiseVisible);
        m_ui->图形按钮_最大化->setVisible(layout.maximiseVisible);
    }
    if (layout.width != width() || layout.height != height())
        resize(layout.width, layout.height);

    const auto placeAt = [](QWidget *control, int left) {
        control->move(left, control->y());
    };
    m_ui->高级选择夹1->setGeometry(layout.tabControl);
    placeAt(m_ui->图形按钮_关闭, layout.closeLeft);
    placeAt(m_ui->图形按钮_最大化, layout.maximiseLeft);
    placeAt(m_ui->图形按钮_还原, layout.maximiseLeft);
    placeAt(m_ui->图形按钮_最小化, layout.minimiseLeft);
    // Between the title and the window's buttons, above the tabs.
    if (m_rescueBanner != nullptr) {
        constexpr int left = 276;
        constexpr int seenWidth = 64;
        const int seenLeft = layout.minimiseLeft - 6 - seenWidth;
        m_rescueBanner->setGeometry(left, 2, std::max(0, seenLeft - 4 - left), 42);
        m_rescueSeen->setGeometry(seenLeft, 20, seenWidth, 24);
    }
}

void MainWindow::maximise()
{
    m_normalGeometry = geometry();
    // Without a window manager nobody acts on the maximised state, so the
    // window takes the screen's free area itself first; a window manager then
    // maximises it to the same place.
    if (QScreen *current = screen())
        setGeometry(current->availableGeometry());
    showMaximized();
    m_ui->图形按钮_最大化->hide();
    m_ui->图形按钮_还原->show();
}

void MainWindow::restore()
{
    showNormal();
    if (m_normalGeometry.isValid())
        setGeometry(m_normalGeometry);
    m_ui->图形按钮_还原->hide();
    m_ui->图形按钮_最大化->show();
}

void MainWindow::trackZone(QPoint position)
{
    const ZoneHit hit = songtao::trackZone(position.x(), position.y(), width(), height());
    if (hit.isZone()) {
        setCursor(hit.cursor);
        m_resizeZone = hit.name;
        m_dragAnywhere = false;
        return;
    }
    m_resizeZone.clear();
    if (!m_dragAnywhere) {
        m_dragAnywhere = true;
        setCursor(Qt::ArrowCursor);
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.active()) {
        m_drag.follow(event->globalPosition().toPoint());
        return;
    }
    if (event->buttons() == Qt::NoButton)
        trackZone(event->position().toPoint());
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // An empty zone means drag-anywhere is on: the press moves the window.
    m_drag.start(zoneEdges(m_resizeZone), event->globalPosition().toPoint());
}

void MainWindow::mouseReleaseEvent(QMouseEvent *)
{
    m_drag.finish();
}

} // namespace songtao
