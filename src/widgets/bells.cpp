/*
 * Rings the first bell at once and queues the rest on qApp timers, gapMs apart.
 */
#include "widgets/bells.h"

#include <QApplication>
#include <QTimer>

namespace songtao {

void ringBells(int times, int gapMs)
{
    if (times <= 0)
        return;
    QApplication::beep();
    for (int i = 1; i < times; ++i)
        QTimer::singleShot(i * gapMs, qApp, [] { QApplication::beep(); });
}

} // namespace songtao
