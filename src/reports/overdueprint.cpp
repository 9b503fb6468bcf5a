/*
 * Prints the overdue notices that paintOverdueNotices exposes. NoticeWriter opens a painter on the
 * paged device and tracks a running vertical position, the page count and the column widths. Each
 * class gets its own column widths, fitted by noticeColumnWidths, then a first page, then its rows
 * and a totals line. startPage is the only place pages are added, and it repeats the title, class,
 * date and header row on every page. The body font is set once in the constructor; the title and
 * header row switch the font and restore it afterwards.
 */
#include "reports/overdueprint.h"

#include "common/datetimetext.h"
#include "reports/readingstats.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The column of the book titles, which takes the room the others leave.
constexpr qsizetype kTitleColumn = 3;
// Room left and right of a cell's text, in device pixels per inch.
constexpr double kCellPaddingPerInch = 4.0 / 72;

class NoticeWriter
{
public:
    NoticeWriter(QPagedPaintDevice &device, const NoticeHeading &heading)
        : m_device(device), m_painter(&device), m_heading(heading)
    {
        // The area is the device's whole paintable size in device pixels, starting at the
        // painter's origin.
        m_area = QRectF(QPointF(0, 0), QSizeF(device.width(), device.height()));
        QFont font = m_painter.font();
        font.setPointSizeF(10.5);
        m_painter.setFont(font);
        // Every row is one line tall, so cell text is never wrapped, only elided.
        m_line = QFontMetricsF(font, &device).height() * 1.5;
        // At 300 dpi this is 4/72 × 300 ≈ 16.7 pixels on each side of a cell's text.
        m_padding = kCellPaddingPerInch * device.logicalDpiX();
    }

    // Nothing can be painted on a device that would not open (a PDF file
    // that cannot be written).
    bool isReady() const { return m_painter.isActive(); }
    int pages() const { return m_pages; }

    void writeClass(const QString &className, const QList<OverdueLoan> &loans)
    {
        QList<QStringList> rows;
        for (const OverdueLoan &loan : loans)
            rows.append(overdueFields(loan).mid(1));
        fitColumns(rows);
        startPage(className);
        for (const QStringList &row : std::as_const(rows)) {
            // A new page starts once fewer than two lines remain below the current position, so a
            // row never runs past the bottom.
            if (m_y + 2 * m_line > m_area.bottom())
                startPage(className);
            writeRow(row, false);
        }
        const OverdueTotals totals = overdueTotals(loans);
        m_y += m_line * 0.5;
        m_painter.drawText(
            QRectF(m_area.left(), m_y, m_area.width(), m_line), Qt::AlignLeft | Qt::AlignVCenter,
            u"本班逾期图书 %1 本，读者 %2 人。请班主任督促学生及时还书。"_s.arg(totals.books)
                .arg(totals.readers));
    }

    void writeNothing()
    {
        // With no rows the widths come from the headings alone.
        fitColumns({});
        // An empty class name prints as kUnknownClass.
        startPage({});
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), m_line),
                           Qt::AlignLeft | Qt::AlignVCenter, u"没有逾期图书。"_s);
    }

private:
    QFont headingFont() const
    {
        QFont font = m_painter.font();
        font.setBold(true);
        return font;
    }

    // Widths for one class's pages: every heading whole, and every cell
    // whole where the page has the room.
    void fitColumns(const QList<QStringList> &rows)
    {
        const QStringList headings = overdueHeadings().mid(1);
        const QFontMetricsF bold(headingFont(), &m_device);
        const QFontMetricsF plain(m_painter.font(), &m_device);
        QList<double> least;
        QList<double> needs;
        for (qsizetype i = 0; i < headings.size(); ++i) {
            // The narrowest a column may be is its bold heading plus padding on both sides plus
            // one pixel.
            least.append(bold.horizontalAdvance(headings[i]) + 2 * m_padding + 1);
            double widest = least.last();
            for (const QStringList &row : rows)
                widest =
                    std::max(widest, plain.horizontalAdvance(row.value(i)) + 2 * m_padding + 1);
            needs.append(widest);
        }
        m_widths = noticeColumnWidths(least, needs, kTitleColumn, m_area.width());
    }

    void startPage(const QString &className)
    {
        // The device already has its first page open, so newPage is needed only from the second
        // page on.
        if (m_pages > 0)
            m_device.newPage();
        ++m_pages;
        m_y = m_area.top();
        const QFont body = m_painter.font();
        QFont font = body;
        font.setPointSizeF(16);
        font.setBold(true);
        m_painter.setFont(font);
        const QString title = m_heading.schoolName.isEmpty()
            ? u"逾期图书通知"_s
            : m_heading.schoolName + u"  逾期图书通知"_s;
        // A long school name goes on over more lines rather than off the page.
        const QFontMetricsF titleMetrics(font, &m_device);
        const int titleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        // The title is measured against the full area height to find how tall its wrapped lines
        // are.
        const QRectF titleBox = titleMetrics.boundingRect(
            QRectF(m_area.left(), 0, m_area.width(), m_area.height()), titleFlags, title);
        const double titleGap = titleMetrics.height() * 0.3;
        m_painter.drawText(QRectF(m_area.left(), m_y + titleGap, m_area.width(), titleBox.height()),
                           titleFlags, title);
        m_y += titleBox.height() + 2 * titleGap;

        m_painter.setFont(body);
        const QString classText =
            u"班别："_s + (className.trimmed().isEmpty() ? kUnknownClass : className);
        const QString dateLine = u"日期："_s + dateText(m_heading.date);
        // The class on the left and the date on the right of one line, or
        // one under the other where together they do not fit.
        const QFontMetricsF metrics(body, &m_device);
        const int classFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        const double classWidth = metrics.horizontalAdvance(classText);
        const double dateWidth = metrics.horizontalAdvance(dateLine);
        // The two ideographic spaces keep a gap between class and date. When both fit, the
        // position is not advanced, so the right-aligned date below lands on the same line as the
        // class.
        if (classWidth + dateWidth + metrics.horizontalAdvance(u"　　"_s) <= m_area.width()) {
            m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), m_line), classFlags,
                               classText);
        } else {
            const QRectF classBox = metrics.boundingRect(
                QRectF(m_area.left(), 0, m_area.width(), m_area.height()), classFlags, classText);
            const double height = std::max(m_line, classBox.height());
            m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), height), classFlags,
                               classText);
            m_y += height;
        }
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), m_line),
                           Qt::AlignRight | Qt::AlignVCenter, dateLine);
        m_y += m_line * 1.3;
        writeRow(overdueHeadings().mid(1), true);
    }

    void writeRow(const QStringList &fields, bool heading)
    {
        // The current font is saved and restored after the row, so a heading row leaves the body
        // font in place.
        const QFont body = m_painter.font();
        const QFont font = heading ? headingFont() : body;
        m_painter.setFont(font);
        const QFontMetricsF metrics(font, &m_device);
        double x = m_area.left();
        // Drawing stops at whichever is shorter, the fields or the fitted widths.
        for (qsizetype i = 0; i < fields.size() && i < m_widths.size(); ++i) {
            const double width = m_widths[i];
            const QRectF cell(x, m_y, width, m_line);
            m_painter.drawRect(cell);
            const QString text =
                metrics.elidedText(fields[i], Qt::ElideRight, width - 2 * m_padding);
            m_painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0),
                               Qt::AlignLeft | Qt::AlignVCenter, text);
            x += width;
        }
        m_painter.setFont(body);
        m_y += m_line;
    }

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    NoticeHeading m_heading;
    QRectF m_area;
    QList<double> m_widths;
    double m_line = 0;
    double m_padding = 0;
    double m_y = 0;
    int m_pages = 0;
};

} // namespace

// Example with needs {50,60,70,200}, least {40,50,60,80}, flexible 3. At total 250 the title gets
// 70, which is 10 short. The others can spare 30, so each gives up a third of its spare: 46.7,
// 56.7, 66.7, and the title gets 80. At total 200 the shortfall of 60 is more than 30, so every
// least width is scaled by 200/230.
QList<double> noticeColumnWidths(const QList<double> &least, const QList<double> &needs,
                                 qsizetype flexible, double total)
{
    QList<double> widths = needs;
    double others = 0;
    double othersLeast = 0;
    for (qsizetype i = 0; i < needs.size(); ++i) {
        if (i != flexible) {
            others += needs[i];
            othersLeast += least[i];
        }
    }
    // This value can be negative when the other columns alone exceed the total.
    widths[flexible] = total - others;
    const double shortfall = least[flexible] - widths[flexible];
    if (shortfall <= 0)
        return widths;
    const double spare = others - othersLeast;
    if (spare >= shortfall) {
        for (qsizetype i = 0; i < needs.size(); ++i) {
            if (i != flexible)
                widths[i] -= (needs[i] - least[i]) * shortfall / spare;
        }
        widths[flexible] = least[flexible];
        return widths;
    }
    // Narrower than the headings themselves: each in proportion to them.
    const double scale = total / (othersLeast + least[flexible]);
    for (qsizetype i = 0; i < needs.size(); ++i)
        widths[i] = least[i] * scale;
    return widths;
}

int paintOverdueNotices(QPagedPaintDevice &device, const QList<OverdueLoan> &loans,
                        const NoticeHeading &heading)
{
    NoticeWriter writer(device, heading);
    // The device did not open, so nothing is painted and no page is counted.
    if (!writer.isReady())
        return 0;
    const QStringList classes = overdueClasses(loans);
    for (const QString &className : classes)
        writer.writeClass(className, overdueOfClass(loans, className));
    // With no loans there are no classes, and a single page says so.
    if (classes.isEmpty())
        writer.writeNothing();
    return writer.pages();
}

} // namespace songtao
