// The real boxes answer the keys as their buttons say: Enter takes the
// default option, Esc closes the box.
#include "app/messageboxdialogs.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Presses `key` in the box once it is open.
void pressInNextBox(Qt::Key key)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, key] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            QTest::keyClick(box, key);
        }
    });
    poll->start();
}

TEST(MessageBoxKeys, EnterTakesTheFirstOptionAndEscClosesTheChoice)
{
    MessageBoxDialogs dialogs;
    const QStringList options{u"还书并借给 张三（Enter）"_s, u"只还书（Esc）"_s};
    pressInNextBox(Qt::Key_Return);
    EXPECT_EQ(dialogs.choose(u"问题"_s, u"扫码借还"_s, options), 0);
    pressInNextBox(Qt::Key_Escape);
    EXPECT_EQ(dialogs.choose(u"问题"_s, u"扫码借还"_s, options), -1);
}

// A step that deletes data presets Cancel: Enter out of habit must not
// start it, while an ordinary question still takes OK.
TEST(MessageBoxKeys, EnterAnswersCancelWhereCancelIsTheDefault)
{
    MessageBoxDialogs dialogs;
    pressInNextBox(Qt::Key_Return);
    EXPECT_TRUE(dialogs.confirm(u"继续吗？"_s, u"警告"_s));
    pressInNextBox(Qt::Key_Return);
    EXPECT_FALSE(dialogs.confirmCancelByDefault(u"确定要清空借出数据吗？"_s, u"警告"_s));
}

} // namespace
