#include "app/mainwindow.h"
#include "app/tabcontrol.h"
#include "support/uitesting.h"
#include "uifixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Every control a page shows, by the parent it is placed in: the page's own
// children and those of its group boxes.
QList<const QWidget *> shownControls(const QWidget *parent)
{
    QList<const QWidget *> controls;
    for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow())
            continue;
        controls.append(child);
        if (qobject_cast<const QGroupBox *>(child))
            controls.append(shownControls(child));
    }
    return controls;
}

QString nameOf(const QWidget *control)
{
    return control->parentWidget()->objectName() + u'/' + control->objectName();
}

class WindowGrowthTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(context, passwordFile, nullptr);
        tabs = test::control<TabControl>(window.get(), u"高级选择夹1"_s);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Where every shown control of every page stands at the window's size.
    std::map<const QWidget *, QRect> placesAt(QSize size)
    {
        window->resize(size);
        std::map<const QWidget *, QRect> places;
        for (int index = 0; index < tabs->count(); ++index) {
            tabs->setCurrentIndex(index);
            QApplication::processEvents();
            for (const QWidget *control : shownControls(tabs->page(index)))
                places[control] = control->geometry();
        }
        return places;
    }

    std::unique_ptr<MainWindow> window;
    TabControl *tabs = nullptr;
};

// A larger window gives its room to the lists: each is wider, every page
// with lists has a taller one, and no control leaves its page or runs into
// another that it stood clear of at the smallest size. Back at the
// smallest size every control stands where the forms put it.
TEST_F(WindowGrowthTest, ListsTakeTheRoomOfALargerWindow)
{
    const std::map<const QWidget *, QRect> designed = placesAt(window->minimumSize());
    ASSERT_FALSE(designed.empty());
    for (const QSize size : {QSize(1024, 700), QSize(1920, 1040)}) {
        const std::map<const QWidget *, QRect> grown = placesAt(size);
        for (int index = 0; index < tabs->count(); ++index) {
            const QWidget *page = tabs->page(index);
            const std::string pageName = tabs->tabText(index).toStdString();
            EXPECT_EQ(page->size(), size - QSize(2, 48)) << pageName;
            bool hasLists = false;
            bool anyTaller = false;
            const QList<const QWidget *> controls = shownControls(page);
            for (const QWidget *control : controls) {
                const std::string name = nameOf(control).toStdString();
                const QRect before = designed.at(control);
                const QRect after = grown.at(control);
                EXPECT_TRUE(control->parentWidget()->rect().contains(after))
                    << pageName << ": " << name << " leaves its page";
                if (qobject_cast<const QAbstractItemView *>(control)) {
                    hasLists = true;
                    EXPECT_GT(after.width(), before.width()) << pageName << ": " << name;
                    anyTaller = anyTaller || after.height() > before.height();
                }
                for (const QWidget *other : controls) {
                    if (other == control || other->parentWidget() != control->parentWidget()
                        || before.intersects(designed.at(other)))
                        continue;
                    EXPECT_FALSE(after.intersects(grown.at(other)))
                        << pageName << ": " << name << " runs into " << nameOf(other).toStdString();
                }
            }
            if (hasLists) {
                EXPECT_TRUE(anyTaller) << pageName;
            }
        }
    }
    const std::map<const QWidget *, QRect> back = placesAt(window->minimumSize());
    for (const auto &[control, place] : designed)
        EXPECT_EQ(back.at(control), place) << nameOf(control).toStdString();
}

// Thirteen pages' names fit the tab bar of the smallest window whole, with
// no scroll arrows to hide some of them, and the style lays each name out in
// room enough for all of it.
TEST_F(WindowGrowthTest, EveryPageNameShowsAtTheSmallestSize)
{
    window->resize(window->minimumSize());
    QApplication::processEvents();
    const QTabBar *bar = tabs->tabBar();
    ASSERT_EQ(bar->count(), 13);
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible());
    for (int index = 0; index < bar->count(); ++index) {
        const QRect tab = bar->tabRect(index);
        const std::string name = bar->tabText(index).toStdString();
        EXPECT_GE(tab.left(), 0) << name;
        EXPECT_LT(tab.right(), bar->width()) << name;
        const int textWidth = bar->fontMetrics().horizontalAdvance(bar->tabText(index));
        EXPECT_GE(tab.width(), textWidth + 8) << name;
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = tab;
        option.text = bar->tabText(index);
        option.shape = bar->shape();
        EXPECT_GE(bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar).width(),
                  textWidth)
            << name;
    }
}

} // namespace
