#pragma once

#include "app/windowdrag.h"

#include <QWidget>

#include <memory>

namespace Ui {
class MainWindow;
}

class QLabel;
class QPushButton;

namespace songtao {

struct PageContext;
class BooksPage;
class DataPage;
class LibraryWatch;
class LendingPage;
class PasswordFile;
class PasswordPage;
class PrintingPage;
class ReadersPage;
class ReportPage;
class ReservationsPage;
class ScanPage;
class SearchPage;

// The borderless main window: its own title row, edge zones handed to the
// window system for resizing, the tab control with the pages, which takes
// the room of a larger window.
// It only wires the pages together; each page owns its behaviour.
class MainWindow final : public QWidget
{
    Q_OBJECT
public:
    // Runs the set-up, which destroys `loginWindow` (later, from the event
    // loop, since the login window's own click handler is still running).
    MainWindow(PageContext &context, const PasswordFile &passwordFile, QWidget *loginWindow,
               QWidget *parent = nullptr);
    // The teardown closes the library.
    ~MainWindow() override;

    // The edge zone last found under the pointer, or empty.
    const QString &resizeZone() const { return m_resizeZone; }
    // True until the reader list has been filled once after login.
    bool readerListPending() const { return m_readerListPending; }
    // What hears other desks' changes to a library on a server.
    const LibraryWatch &libraryWatch() const { return *m_watch; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void addPages(const PasswordFile &passwordFile);
    void setUp(QWidget *loginWindow);
    void runLayoutStep();
    void trackZone(QPoint position);
    void pageChanged();
    // Another desk changed the library: the page in front shows it now.
    void refreshShownPage();
    void addPageKeys();
    void maximise();
    void restore();
    // The band in the title row that says the library was rescued from a
    // damaged file, until the librarian dismisses it.
    void addRescueBanner();
    void showRescueNote();

    std::unique_ptr<Ui::MainWindow> m_ui;
    PageContext &m_context;
    PasswordPage *m_passwordPage = nullptr;
    DataPage *m_dataPage = nullptr;
    BooksPage *m_booksPage = nullptr;
    ReportPage *m_reportPage = nullptr;
    ReadersPage *m_readersPage = nullptr;
    SearchPage *m_searchPage = nullptr;
    LendingPage *m_lendingPage = nullptr;
    ScanPage *m_scanPage = nullptr;
    PrintingPage *m_printingPage = nullptr;
    ReservationsPage *m_reservationsPage = nullptr;
    LibraryWatch *m_watch = nullptr;
    WindowDrag m_drag{this};
    // Where "restore" puts the window back.
    QRect m_normalGeometry;
    // Off while the pointer is in an edge zone: a press there resizes.
    bool m_dragAnywhere = true;
    QString m_resizeZone;
    qint64 m_readerListStamp = -1;
    bool m_readerListPending = false;
    QLabel *m_rescueBanner = nullptr;
    QPushButton *m_rescueSeen = nullptr;
};

} // namespace songtao
