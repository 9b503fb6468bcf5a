#include "app/tabcontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

namespace songtao {
namespace {

// The designs keep the top 24 pixels of every page free for the headers.
constexpr int kHeaderHeight = 24;
// The least room beside a header's name, on each side.
constexpr int kLeastPadding = 5;

// Headers that give up some of the style's padding when all of them would
// not fit otherwise: every page's name stays in sight at the window's
// smallest size, without scroll arrows. Only a name that does not fit even
// then brings the arrows back.
class FittingTabBar final : public QTabBar
{
public:
    using QTabBar::QTabBar;

    // True while the headers' natural widths are asked: the style's own
    // padding then, whatever the headers were given.
    bool askingNaturalWidth() const { return m_askingNaturalWidth; }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize hint = naturalHint(index);
        int wanted = 0;
        int least = 0;
        for (int i = 0; i < count(); ++i) {
            wanted += naturalHint(i).width();
            least += leastWidth(i);
        }
        const int excess = wanted - width();
        if (excess <= 0 || wanted <= least)
            return hint;
        // Each header gives up its share of the padding beyond the least.
        const int spare = hint.width() - leastWidth(index);
        const int given = (excess * spare + (wanted - least) - 1) / (wanted - least);
        hint.setWidth(hint.width() - std::min(spare, given));
        return hint;
    }

private:
    QSize naturalHint(int index) const
    {
        m_askingNaturalWidth = true;
        const QSize hint = QTabBar::tabSizeHint(index);
        m_askingNaturalWidth = false;
        return hint;
    }
    int leastWidth(int index) const
    {
        return fontMetrics().horizontalAdvance(tabText(index)) + 2 * kLeastPadding;
    }

    mutable bool m_askingNaturalWidth = false;
};

// The style centres a header's name between paddings of its own, wider than
// what a narrowed header keeps: the name was cut off at both ends. A header
// narrower than its natural width lays out its name with what is left.
class FittingTabStyle final : public QProxyStyle
{
public:
    explicit FittingTabStyle(FittingTabBar *bar) : m_bar(bar) { setParent(bar); }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        const int natural = QProxyStyle::pixelMetric(metric, option, widget);
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        // Through one plain pointer: GCC's -O2 null-dereference check cannot
        // follow QPointer's own test.
        const FittingTabBar *bar = m_bar.data();
        if (metric != PM_TabBarTabHSpace || tab == nullptr || bar == nullptr || widget != bar
            || bar->askingNaturalWidth())
            return natural;
        const int left = tab->rect.width() - tab->fontMetrics.horizontalAdvance(tab->text);
        return std::clamp(left, 0, natural);
    }

private:
    QPointer<FittingTabBar> m_bar;
};

} // namespace

TabControl::TabControl(QWidget *parent) : QWidget(parent), m_tabBar(new FittingTabBar(this))
{
    m_tabBar->setStyle(new FittingTabStyle(static_cast<FittingTabBar *>(m_tabBar)));
    // The control takes the mouse: the window behind never sees the pointer
    // over it, so no edge zone or window drag starts here.
    setAttribute(Qt::WA_NoMousePropagation);
    setAutoFillBackground(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setElideMode(Qt::ElideNone);
    connect(m_tabBar, &QTabBar::currentChanged, this, &TabControl::showPage);
}

int TabControl::addPage(QWidget *page, const QString &name)
{
    page->setParent(this);
    page->setGeometry(rect());
    page->setVisible(m_pages.isEmpty());
    m_pages.append(page);
    m_tabBar->raise();
    return m_tabBar->addTab(name);
}

int TabControl::count() const
{
    return m_tabBar->count();
}

int TabControl::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void TabControl::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

QString TabControl::tabText(int index) const
{
    return m_tabBar->tabText(index);
}

QWidget *TabControl::page(int index) const
{
    return m_pages.value(index);
}

void TabControl::showPage(int index)
{
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
    Q_EMIT currentChanged(index);
}

void TabControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = rect().adjusted(0, kHeaderHeight - 2, 0, 0);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarRect = m_tabBar->geometry();
    option.tabBarSize = m_tabBar->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void TabControl::resizeEvent(QResizeEvent *)
{
    m_tabBar->setGeometry(2, 0, width() - 4, kHeaderHeight);
    for (QWidget *page : std::as_const(m_pages))
        page->setGeometry(rect());
}

void TabControl::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void TabControl::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace songtao
