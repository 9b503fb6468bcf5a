#pragma once

#include <QFont>
#include <QString>

class QTableView;
class QWidget;

namespace songtao {

// A list beside a scanner's box (the scan page, the stock-taking page): it
// never takes the focus, not even by a click, so the next code scanned
// still lands in the box. Headings and widths as the forms give them
// ("a,b,c"), for ProgressiveTable.
QTableView *makeScanListView(QWidget *parent, const QString &name, const QString &headings,
                             const QString &widths);

// Gives the focus back to a scanner's `box` whenever something else of
// `page` took it while the page is shown; a dialog or another page keeps it.
void keepFocusInScanBox(QWidget *page, QWidget *box);

// `font` made `factor` times as large, for a scanner's box and the lines
// read from a distance. The application's font is set in pixels, so its
// point size is unknown (-1) and scaling that would change nothing.
QFont enlargedFont(QFont font, qreal factor);

} // namespace songtao
