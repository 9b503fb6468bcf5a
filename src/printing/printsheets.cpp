#include "printing/printsheets.h"

#include "common/atomicfile.h"
#include "common/classorder.h"
#include "printing/code128.h"
#include "store/bookstable.h"
#include "store/database.h"
#include "store/readerstable.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Lists in a message stay readable when a whole class is wrong.
QString listed(const QStringList &items, qsizetype shown = 20)
{
    QString text = items.mid(0, shown).join(u"、"_s);
    if (items.size() > shown)
        text += u" 等 "_s + QString::number(items.size()) + u" 个"_s;
    return text;
}

// Millimetres on the page to the painter's units, whichever device it is.
class PageUnits
{
public:
    explicit PageUnits(QPagedPaintDevice &device)
        : m_perMm(device.logicalDpiX() / 25.4),
          m_perMmY(device.logicalDpiY() / 25.4)
          // A printer not in full-page mode draws from its margins; the
          // sheet's cells are measured from the paper's edge.
          ,
          m_origin(device.pageLayout().paintRect(QPageLayout::Millimeter).topLeft())
    { }

    QRectF rect(const QRectF &mm) const
    {
        return QRectF((mm.x() - m_origin.x()) * m_perMm, (mm.y() - m_origin.y()) * m_perMmY,
                      mm.width() * m_perMm, mm.height() * m_perMmY);
    }
    double length(double mm) const { return mm * m_perMmY; }

private:
    double m_perMm;
    double m_perMmY;
    QPointF m_origin;
};

void setA4(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// A font whose lines are `lineMm` high on the page, with the CJK fallbacks
// the windows use.
QFont fontForLine(const PageUnits &units, double lineMm, bool bold = false)
{
    QFont font;
    font.setFamilies({u"WenQuanYi Micro Hei"_s, u"HanaMinA"_s, u"HanaMinB"_s});
    font.setPixelSize(std::max(1, qRound(units.length(lineMm) / 1.3)));
    font.setBold(bold);
    return font;
}

// One line of text in `mm`, shortened with "…" where it does not fit.
void drawLine(QPainter &painter, const PageUnits &units, const QRectF &mm, const QString &text,
              const QFont &font, Qt::Alignment alignment)
{
    painter.setFont(font);
    const QRectF box = units.rect(mm);
    const QString shown =
        QFontMetricsF(font, painter.device()).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// The bars in `mm`, centred across it, no wider than a module of
// `maxModuleMm` asks: wide bars scan no better and look odd on big labels.
void drawBars(QPainter &painter, const PageUnits &units, const QRectF &mm, const Code128 &code,
              double maxModuleMm)
{
    const double width = std::min(mm.width(), code.modules() * maxModuleMm);
    code.draw(painter,
              units.rect(QRectF(mm.x() + (mm.width() - width) / 2, mm.y(), width, mm.height())));
}

void paintLabel(QPainter &painter, const PageUnits &units, const QRectF &cell,
                const BookLabel &label)
{
    const std::optional<Code128> code = Code128::encode(label.bookNumber);
    const double padX = std::clamp(cell.width() * 0.05, 1.0, 3.0);
    const double padY = std::clamp(cell.height() * 0.06, 0.8, 2.5);
    const QRectF inner = cell.adjusted(padX, padY, -padX, -padY);
    const double line = std::clamp(inner.height() * 0.16, 2.2, 4.2);
    const double numberLine = line * 0.85;
    const double gap = line * 0.15; // keeps the digits off the bars' ends
    const double bars = inner.height() - gap - numberLine - 2 * line;
    double y = inner.top();
    if (code)
        drawBars(painter, units, QRectF(inner.left(), y, inner.width(), bars), *code, 0.5);
    y += bars + gap;
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), numberLine), label.bookNumber,
             fontForLine(units, numberLine), Qt::AlignHCenter);
    y += numberLine;
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), line), label.title,
             fontForLine(units, line, true), Qt::AlignHCenter);
    y += line;
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), line), label.shelf,
             fontForLine(units, line), Qt::AlignHCenter);
}

void paintCard(QPainter &painter, const PageUnits &units, const QRectF &cell,
               const ReaderCard &card, const QString &schoolName)
{
    const QRectF inner = cell.adjusted(4, 3.5, -4, -3.5);
    const double line = std::clamp(inner.height() * 0.105, 3.5, 6.0);
    double y = inner.top();
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), line * 1.15), schoolName,
             fontForLine(units, line * 1.15, true), Qt::AlignHCenter);
    y += line * 1.15;
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), line), u"借 书 证"_s,
             fontForLine(units, line, true), Qt::AlignHCenter);
    y += line * 1.3;
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), line), u"姓名："_s + card.name,
             fontForLine(units, line), Qt::AlignLeft);
    y += line;
    drawLine(painter, units, QRectF(inner.left(), y, inner.width(), line),
             u"班别："_s + card.className, fontForLine(units, line), Qt::AlignLeft);
    y += line * 1.2;
    const double numberLine = line * 0.8;
    const double gap = line * 0.15;
    const double bars = inner.bottom() - numberLine - gap - y;
    if (const std::optional<Code128> code = Code128::encode(card.cardNumber))
        drawBars(painter, units, QRectF(inner.left(), y, inner.width(), bars), *code, 0.5);
    drawLine(painter, units, QRectF(inner.left(), y + bars + gap, inner.width(), numberLine),
             card.cardNumber, fontForLine(units, numberLine), Qt::AlignHCenter);
}

// Dashed lines along every edge of the grid, from paper edge to paper edge,
// so that a guillotine cut along one line frees a whole row or column.
void paintCuttingLines(QPainter &painter, const PageUnits &units, const SheetGrid &grid)
{
    QPen pen(QColor(110, 110, 110));
    pen.setWidthF(units.length(0.15));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    const double width = grid.cellWidth();
    const double height = grid.cellHeight();
    for (int column = 0; column <= grid.columns; ++column) {
        const QRectF line = units.rect(QRectF(grid.left + column * width, 0, 0, kA4Height));
        painter.drawLine(line.topLeft(), line.bottomLeft());
    }
    for (int row = 0; row <= grid.rows; ++row) {
        const QRectF line = units.rect(QRectF(0, grid.top + row * height, kA4Width, 0));
        painter.drawLine(line.topLeft(), line.topRight());
    }
    painter.setPen(Qt::black);
}

} // namespace

QStringList bookNumbersIn(const QString &text)
{
    // Not at blanks: a number may hold one, and barcodes carry it.
    static const QRegularExpression separators(u"[\\r\\n\\t,;，；、]"_s);
    QStringList numbers;
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (const QString number = piece.trimmed(); !number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

LabelBooks booksForLabels(Database &database, const QStringList &numbers)
{
    // The book number has no index: one pass over the catalogue for the
    // whole list, rather than one pass per label (1,000 labels of 100,000
    // books took 24 s that way).
    QHash<QString, BookLabel> wanted;
    for (const QString &number : numbers)
        wanted.insert(number, {});
    QSet<QString> found;
    LabelBooks result;
    // A reading cut short by another program's lock ends like the table's
    // end: only the flag tells them apart (it stays set once set).
    const bool busyBefore = database.wasBusy();
    std::optional<TableRows> rows = BooksTable(database).listed();
    if (!rows) {
        result.readFailed = true;
        return result;
    }
    constexpr qsizetype kTitle = 0, kNumber = 2, kShelf = 3; // the order listed() reads
    while (rows->next() && found.size() < wanted.size()) {
        const QString number = rows->value(kNumber);
        const auto place = wanted.find(number);
        // The first book of a number is the one lending and search find.
        if (place == wanted.end() || found.contains(number))
            continue;
        found.insert(number);
        *place = {number, rows->value(kTitle), rows->value(kShelf)};
    }
    if (!busyBefore && database.wasBusy()) {
        result.readFailed = true;
        return result;
    }
    for (const QString &number : numbers) {
        if (!found.contains(number)) {
            result.unknown.append(number);
            continue;
        }
        if (!Code128::encode(number))
            result.unprintable.append(number);
        result.labels.append(wanted.value(number));
    }
    return result;
}

std::optional<QStringList> readerClasses(Database &database)
{
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    if (!readers)
        return std::nullopt;
    QSet<QString> seen;
    QStringList classes;
    for (const ReaderRecord &reader : *readers) {
        if (!seen.contains(reader.className)) {
            seen.insert(reader.className);
            classes.append(reader.className);
        }
    }
    sortClasses(classes);
    return classes;
}

ClassCards cardsOfClass(Database &database, const QString &className)
{
    ClassCards result;
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    if (!readers) {
        result.readFailed = true;
        return result;
    }
    for (const ReaderRecord &reader : *readers) {
        if (reader.className != className)
            continue;
        if (!Code128::encode(reader.cardNumber))
            result.unprintable.append(reader.cardNumber);
        result.cards.append({reader.name, reader.className, reader.cardNumber});
    }
    return result;
}

QString unknownBooksText(const QStringList &numbers)
{
    return u"没有这些图书编号的图书："_s + listed(numbers);
}

QString unknownBooksLeftOutText(const QStringList &numbers, bool everyOne)
{
    return u"没有这些图书编号的图书，未印它们的标签："_s
        + listed(numbers, everyOne ? numbers.size() : 20);
}

QString unprintableCodesText(const QStringList &codes)
{
    return u"这些编号无法印成条码（条码只能含英文字母、数字和常用符号）："_s + listed(codes);
}

void paintLabels(QPagedPaintDevice &device, const QList<BookLabel> &labels, const SheetGrid &grid,
                 int start)
{
    start = std::clamp(start, 0, grid.perPage() - 1);
    setA4(device);
    QPainter painter(&device);
    const PageUnits units(device);
    int page = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const CellPlace place = cellPlace(grid, start, int(i));
        for (; page < place.page; ++page)
            device.newPage();
        paintLabel(painter, units, place.rect, labels.at(i));
    }
}

void paintCards(QPagedPaintDevice &device, const QList<ReaderCard> &cards,
                const QString &schoolName, int perPage)
{
    setA4(device);
    QPainter painter(&device);
    const PageUnits units(device);
    const SheetGrid grid = cardGrid(perPage);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const CellPlace place = cellPlace(grid, 0, int(i));
        if (place.row == 0 && place.column == 0) {
            if (i > 0)
                device.newPage();
            paintCuttingLines(painter, units, grid);
        }
        paintCard(painter, units, place.rect, cards.at(i), schoolName);
    }
}

bool writePdf(const QString &path, const QString &title,
              const std::function<void(QPagedPaintDevice &)> &paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(u"松涛竹韵图书管理系统"_s);
        writer.setResolution(600);
        paint(writer);
    }
    buffer.close();
    return !buffer.data().isEmpty() && writeFileAtomically(path, buffer.data());
}

} // namespace songtao
