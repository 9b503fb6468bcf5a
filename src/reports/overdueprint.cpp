#include "reports/overdueprint.h"

#include "common/datetimetext.h"
#include "reports/readingstats.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Column shares of the printed width: 姓名, 借书证号, 图书编号, 书名, 借书日期,
// 应还书日期, 逾期天数 (the class stands in the heading).
constexpr double kShares[] = {0.12, 0.14, 0.13, 0.29, 0.12, 0.12, 0.08};

class NoticeWriter
{
public:
    NoticeWriter(QPagedPaintDevice &device, const NoticeHeading &heading)
        : m_device(device), m_painter(&device), m_heading(heading)
    {
        m_area = QRectF(QPointF(0, 0), QSizeF(device.width(), device.height()));
        QFont font = m_painter.font();
        font.setPointSizeF(10.5);
        m_painter.setFont(font);
        m_line = QFontMetricsF(font, &device).height() * 1.5;
    }

    // Nothing can be painted on a device that would not open (a PDF file
    // that cannot be written).
    bool isReady() const { return m_painter.isActive(); }
    int pages() const { return m_pages; }

    void writeClass(const QString &className, const QList<OverdueLoan> &loans)
    {
        startPage(className);
        for (const OverdueLoan &loan : loans) {
            if (m_y + 2 * m_line > m_area.bottom())
                startPage(className);
            const QStringList fields = overdueFields(loan).mid(1);
            writeRow({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]},
                     false);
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
        startPage({});
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), m_line),
                           Qt::AlignLeft | Qt::AlignVCenter, u"没有逾期图书。"_s);
    }

private:
    void startPage(const QString &className)
    {
        if (m_pages > 0)
            m_device.newPage();
        ++m_pages;
        m_y = m_area.top();
        QFont font = m_painter.font();
        const QFont body = font;
        font.setPointSizeF(16);
        font.setBold(true);
        m_painter.setFont(font);
        const QString title = m_heading.schoolName.isEmpty()
            ? u"逾期图书通知"_s
            : m_heading.schoolName + u"  逾期图书通知"_s;
        const double titleHeight = QFontMetricsF(font, &m_device).height() * 1.6;
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), titleHeight), Qt::AlignCenter,
                           title);
        m_y += titleHeight;
        m_painter.setFont(body);
        const QString classText = className.trimmed().isEmpty() ? kUnknownClass : className;
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), m_line),
                           Qt::AlignLeft | Qt::AlignVCenter, u"班别："_s + classText);
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), m_line),
                           Qt::AlignRight | Qt::AlignVCenter,
                           u"日期："_s + dateText(m_heading.date));
        m_y += m_line * 1.3;
        writeRow(overdueHeadings().mid(1), true);
    }

    void writeRow(const QStringList &fields, bool heading)
    {
        QFont font = m_painter.font();
        font.setBold(heading);
        m_painter.setFont(font);
        double x = m_area.left();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const double width = m_area.width() * kShares[i];
            const QRectF cell(x, m_y, width, m_line);
            m_painter.drawRect(cell);
            const QString text =
                QFontMetricsF(font, &m_device).elidedText(fields[i], Qt::ElideRight, width - 8);
            m_painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += width;
        }
        font.setBold(false);
        m_painter.setFont(font);
        m_y += m_line;
    }

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    NoticeHeading m_heading;
    QRectF m_area;
    double m_line = 0;
    double m_y = 0;
    int m_pages = 0;
};

} // namespace

int paintOverdueNotices(QPagedPaintDevice &device, const QList<OverdueLoan> &loans,
                        const NoticeHeading &heading)
{
    NoticeWriter writer(device, heading);
    if (!writer.isReady())
        return 0;
    const QStringList classes = overdueClasses(loans);
    for (const QString &className : classes)
        writer.writeClass(className, overdueOfClass(loans, className));
    if (classes.isEmpty())
        writer.writeNothing();
    return writer.pages();
}

} // namespace songtao
