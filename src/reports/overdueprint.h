#pragma once

#include "reports/overdue.h"

#include <QDate>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace songtao {

// What heads every printed page.
struct NoticeHeading
{
    QString schoolName; // may be empty: the heading then has no school line
    QDate date;
};

// Paints the overdue loans for the class teachers on `device` (a printer or
// a PDF writer): each class starts on a page of its own, headed with the
// school, the class and the date, its loans in the list's order and the
// class's total under them; a class too long for one page goes on over
// the next ones, each headed again. Returns the number of pages painted
// (one page saying so when there is nothing overdue), 0 when the device
// could not be painted on.
int paintOverdueNotices(QPagedPaintDevice &device, const QList<OverdueLoan> &loans,
                        const NoticeHeading &heading);

// The printed widths of a notice's columns within `total`: each column as
// wide as it `needs` (the wider of its heading and its widest cell), the
// `flexible` one (the title) taking what is left. Where that leaves the
// flexible column less than `least` (its heading) needs, the others give up
// room down to their own `least`, in proportion to what they can spare: a
// heading is cut only when the headings alone are wider than the page.
QList<double> noticeColumnWidths(const QList<double> &least, const QList<double> &needs,
                                 qsizetype flexible, double total);

} // namespace songtao
