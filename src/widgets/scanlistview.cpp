/*
 * Helpers for a scanner page: a list view that can't take the focus, an event filter that hands
 * the focus back to the scan box, and a font scaler. The filter is a child of the box, so it is
 * deleted with the box.
 */
#include "widgets/scanlistview.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace songtao {
namespace {

class ScanBoxFocus final : public QObject
{
public:
    ScanBoxFocus(QWidget *page, QWidget *box) : QObject(box), m_page(page), m_box(box) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut && m_page->isVisible()) {
            // After the focus has settled: only then is it known where it went.
            QTimer::singleShot(0, this, [this] {
                QWidget *now = QApplication::focusWidget();
                if (m_page->isVisible() && (now == nullptr || m_page->isAncestorOf(now))
                    && now != m_box && !QApplication::activeModalWidget())
                    m_box->setFocus();
            });
        }
        // Returning false lets the focus change go ahead; only the deferred call takes the focus
        // back.
        return false;
    }

private:
    QWidget *m_page;
    QWidget *m_box;
};

} // namespace

QTableView *makeScanListView(QWidget *parent, const QString &name, const QString &headings,
                             const QString &widths)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setProperty("columnHeadings", headings);
    view->setProperty("columnWidths", widths);
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void keepFocusInScanBox(QWidget *page, QWidget *box)
{
    box->installEventFilter(new ScanBoxFocus(page, box));
}

QFont enlargedFont(QFont font, qreal factor)
{
    // A 16-pixel font with factor 1.5 becomes 24 pixels; a font with neither size positive comes
    // back unchanged.
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace songtao
