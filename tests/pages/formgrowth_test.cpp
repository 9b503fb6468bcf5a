#include "widgets/formgrowth.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// A form of 400 x 300: a list with a button beside it and one under it,
// a caption over it, and a button above the list that no rule names.
TEST(FormGrowth, RulesAndTheFarEdgesOfStretchingControlsPlaceTheChildren)
{
    QWidget form;
    form.resize(400, 300);
    const auto child = [&form](const QString &name, QRect place) {
        QWidget *widget = name.startsWith(u"list"_s) ? static_cast<QWidget *>(new QTableView(&form))
                                                     : new QPushButton(&form);
        widget->setObjectName(name);
        widget->setGeometry(place);
        return widget;
    };
    QWidget *list = child(u"list"_s, {10, 40, 300, 200});
    QWidget *caption = child(u"caption"_s, {110, 130, 100, 20});
    QWidget *beside = child(u"beside"_s, {320, 60, 70, 30});
    QWidget *under = child(u"under"_s, {10, 250, 80, 30});
    QWidget *above = child(u"above"_s, {10, 5, 80, 30});
    growWithForm(&form,
                 {{u"list"_s, Growth::Stretch, Growth::Stretch},
                  {u"caption"_s, Growth::Centre, Growth::Centre}});

    form.show(); // a hidden form hears of its size when it is shown
    form.resize(500, 360);
    EXPECT_EQ(list->geometry(), QRect(10, 40, 400, 260));
    EXPECT_EQ(caption->geometry(), QRect(160, 160, 100, 20));
    EXPECT_EQ(beside->geometry(), QRect(420, 60, 70, 30));
    EXPECT_EQ(under->geometry(), QRect(10, 310, 80, 30));
    EXPECT_EQ(above->geometry(), QRect(10, 5, 80, 30));

    // Smaller than designed, and back to the design size: as designed.
    for (const QSize size : {QSize(300, 200), QSize(400, 300)}) {
        form.resize(size);
        EXPECT_EQ(list->geometry(), QRect(10, 40, 300, 200));
        EXPECT_EQ(under->geometry(), QRect(10, 250, 80, 30));
        EXPECT_EQ(beside->geometry(), QRect(320, 60, 70, 30));
    }
}

} // namespace
