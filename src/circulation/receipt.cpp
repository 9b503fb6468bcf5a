/*
 * Collects a desk's successful scans into one receipt per reader and lays that receipt out as a
 * narrow thermal-roll slip. ReceiptCollector keeps one open Receipt, closes it when a scan for
 * another card arrives or when finish() is called, and drops a receipt that holds no items.
 * slipPieces cuts text into pieces that must not be split, breakSlipLine wraps those pieces to the
 * printable width, and SlipWriter places the lines top down. The same layout both measures and
 * paints, so writeReceiptPdf runs it twice, the first time without a painter.
 */
#include "circulation/receipt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

// Only lent, returned and renewed scans become items. A reader scan opens a receipt without adding
// one, and ignored, refused or failed scans leave the collector untouched.
std::optional<Receipt> ReceiptCollector::add(const ScanResult &result)
{
    QString action;
    switch (result.kind) {
    case ScanKind::Lent:
        action = u"借出"_s;
        break;
    case ScanKind::Returned:
    case ScanKind::ReturnedHeld:
        action = u"归还"_s;
        break;
    case ScanKind::Renewed:
        action = u"续借"_s;
        break;
    case ScanKind::Reader:
        break;
    case ScanKind::Ignored:
    case ScanKind::Refused:
    case ScanKind::Failed:
        return std::nullopt;
    }
    std::optional<Receipt> ended;
    // A different card closes the open receipt first, and this call hands it back. Example: reader
    // A lends, then B's card is scanned; the call returns A's receipt and opens one for B.
    if (m_open && m_open->cardNumber != result.cardNumber)
        ended = finish();
    if (!m_open)
        m_open = Receipt{{}, result.cardNumber, result.readerName, {}, {}};
    if (!action.isEmpty())
        m_open->items.append({action, result.bookNumber, result.title, result.dueDate});
    return ended;
}

std::optional<Receipt> ReceiptCollector::finish()
{
    // std::exchange leaves the collector empty whatever is returned, so a second finish() gives
    // nothing.
    std::optional<Receipt> ended = std::exchange(m_open, std::nullopt);
    // A receipt that only saw a reader scan is dropped.
    if (ended && ended->items.isEmpty())
        return std::nullopt;
    return ended;
}

double paperWidthMm(ReceiptPaper paper)
{
    return paper == ReceiptPaper::Roll58 ? 58 : 80;
}

double printableWidthMm(ReceiptPaper paper)
{
    // What the common thermal printers of each roll print on.
    return paper == ReceiptPaper::Roll58 ? 48 : 72;
}

QStringList slipPieces(const QString &text)
{
    // A piece that starts with a closing mark joins the piece before it, and a piece ending in an
    // opening mark takes the next piece in. Neither mark ends up alone at the start or end of a
    // line.
    static const QString closing = u"，。、；：！？）》」』】,.;:!?)"_s;
    static const QString opening = u"（《「『【("_s;
    const auto isLatin = [](QChar c) {
        return c.unicode() < 0x80 && c.isLetterOrNumber();
    };
    QStringList pieces;
    for (qsizetype i = 0; i < text.size();) {
        // A rare character outside the BMP is one piece, never two halves.
        qsizetype end = text[i].isHighSurrogate() && i + 1 < text.size() ? i + 2 : i + 1;
        // Example: "12:30" stays one piece, because each ":" is followed by a digit. Every
        // character that is not Latin is its own piece, so Chinese text may break between any two
        // characters.
        if (isLatin(text[i])) {
            // Joiners inside a date, a time or a number stay with it.
            while (end < text.size()
                   && (isLatin(text[end])
                       || (u"-:./"_s.contains(text[end]) && end + 1 < text.size()
                           && isLatin(text[end + 1]))))
                ++end;
        }
        // Trailing spaces ride with the piece before them and are trimmed off wherever a line
        // ends.
        while (end < text.size() && text[end] == u' ')
            ++end;
        QString piece = text.mid(i, end - i);
        const bool afterOpening = !pieces.isEmpty() && opening.contains(pieces.last().back());
        if (!pieces.isEmpty() && (closing.contains(piece.front()) || afterOpening))
            pieces.last() += piece;
        else
            pieces << piece;
        i = end;
    }
    return pieces;
}

QStringList breakSlipLine(const QStringList &pieces, const QFontMetricsF &metrics, double width)
{
    const auto fits = [&](const QString &line) {
        // Lines are measured trimmed, so a piece's trailing space does not keep it from fitting at
        // a line end.
        return metrics.horizontalAdvance(line.trimmed()) <= width;
    };
    QStringList lines;
    QString line;
    for (const QString &piece : pieces) {
        if (fits(line + piece)) {
            line += piece;
            continue;
        }
        // The next piece overflows, so the current line is closed and the piece starts a fresh
        // line, one character at a time.
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
        line.clear();
        // Too wide for a line of its own: broken where it must be, between
        // whole characters.
        for (qsizetype i = 0; i < piece.size();) {
            const qsizetype length = piece[i].isHighSurrogate() && i + 1 < piece.size() ? 2 : 1;
            const QString character = piece.mid(i, length);
            // A character always goes onto an empty line, so even one wider than the width gets a
            // line and the loop cannot stall.
            if (!line.isEmpty() && !fits(line + character)) {
                lines << line.trimmed();
                line.clear();
            }
            line += character;
            i += length;
        }
    }
    if (!line.trimmed().isEmpty())
        lines << line.trimmed();
    return lines;
}

// Example: lent 2, returned 0, renewed 1 gives the pieces "本次借出 2 本，" and "续借 1 本", so a break can
// fall only after the comma.
QStringList countPieces(int lent, int returned, int renewed)
{
    QStringList pieces;
    for (const auto &[action, count] :
         {std::pair{u"借出"_s, lent}, {u"归还"_s, returned}, {u"续借"_s, renewed}}) {
        if (count > 0)
            pieces << action + u' ' + QString::number(count) + u" 本"_s;
    }
    // Every piece except the last gets a comma.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        pieces[i] += u"，"_s;
    if (!pieces.isEmpty())
        pieces.front().prepend(u"本次"_s);
    return pieces;
}

namespace {

// The top margin is where SlipWriter starts its first line; heightMm adds the bottom margin.
constexpr double kTopMarginMm = 3;
constexpr double kBottomMarginMm = 6; // the tear-off edge sits below the last line

// Lays lines out top down, drawing when there is a painter.
class SlipWriter
{
public:
    // Positions are kept in dots, millimetres times dotsPerMm; left is the offset that centres the
    // printable body on the roll.
    SlipWriter(QPainter *painter, double left, double widthMm, double dotsPerMm)
        : m_painter(painter),
          m_left(left * dotsPerMm),
          m_width(widthMm * dotsPerMm),
          m_dots(dotsPerMm),
          m_y(kTopMarginMm * dotsPerMm)
    { }

    void text(const QString &line, double sizeMm, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft, double indentMm = 0)
    {
        pieces(slipPieces(line), sizeMm, bold, align, indentMm);
    }

    // Lines broken only between `parts`.
    void pieces(const QStringList &parts, double sizeMm, bool bold = false,
                Qt::Alignment align = Qt::AlignLeft, double indentMm = 0)
    {
        QFont font(u"WenQuanYi Micro Hei"_s);
        // Sizes come in millimetres and become pixels at the device's resolution, at least 1.
        // Example: 3 mm at 300 dpi (about 11.8 dots per mm) gives 35 pixels.
        font.setPixelSize(std::max(1, int(sizeMm * m_dots)));
        font.setBold(bold);
        const QFontMetricsF metrics(font);
        const double indent = indentMm * m_dots;
        // room is one line high; for each line drawn it is moved down to the current m_y.
        const QRectF room(m_left + indent, m_y, m_width - indent, metrics.height());
        for (const QString &line : breakSlipLine(parts, metrics, room.width())) {
            m_lines << line;
            if (m_painter) {
                m_painter->setFont(font);
                m_painter->drawText(room.translated(0, m_y - room.top()),
                                    int(align) | Qt::TextSingleLine, line);
            }
            m_y += metrics.height();
        }
        // A small gap follows each block of lines.
        m_y += 0.6 * m_dots;
    }

    void rule()
    {
        // The dashed line has 0.8 mm above it and 1.4 mm below it. The pen is set back to plain
        // black for the text that follows.
        m_y += 0.8 * m_dots;
        if (m_painter) {
            QPen pen(Qt::black);
            pen.setWidthF(0.2 * m_dots);
            pen.setStyle(Qt::DashLine);
            m_painter->setPen(pen);
            m_painter->drawLine(QPointF(m_left, m_y), QPointF(m_left + m_width, m_y));
            m_painter->setPen(Qt::black);
        }
        m_y += 1.4 * m_dots;
    }

    // The height in millimetres including the bottom margin; paintReceipt returns this as the page
    // height.
    double heightMm() const { return m_y / m_dots + kBottomMarginMm; }
    const QStringList &lines() const { return m_lines; }

private:
    QPainter *m_painter;
    double m_left;
    double m_width;
    double m_dots;
    double m_y;
    QStringList m_lines;
};

// Lays the slip out on `slip`.
void layOutReceipt(SlipWriter &slip, const Receipt &receipt, double scale)
{
    // The school's name heads the slip only when one is set.
    if (!receipt.schoolName.isEmpty())
        slip.text(receipt.schoolName, 4.2 * scale, true, Qt::AlignHCenter);
    slip.text(u"借还凭条"_s, 3.6 * scale, true, Qt::AlignHCenter);
    slip.rule();
    const double size = 3.0 * scale;
    slip.text(u"读者："_s + receipt.readerName, size);
    slip.text(u"借书证号："_s + receipt.cardNumber, size);
    slip.text(u"时间："_s + receipt.printedAt.toString(u"yyyy-MM-dd HH:mm"_s), size);
    slip.rule();
    int lent = 0, returned = 0, renewed = 0;
    for (const ReceiptItem &item : receipt.items) {
        slip.text(u"【"_s + item.action + u"】《"_s + item.title + u"》"_s, size);
        slip.text(u"图书编号："_s + item.bookNumber, size, false, Qt::AlignLeft, 3 * scale);
        // Returned items show no due date; lent and renewed items show theirs in bold.
        if (item.action != u"归还"_s && !item.dueDate.isEmpty())
            slip.text(u"应还日期："_s + item.dueDate, size, true, Qt::AlignLeft, 3 * scale);
        // Each bool adds 1 for a matching action. The counts depend on the action texts set in
        // ReceiptCollector::add, so both places must use the same words.
        lent += item.action == u"借出"_s;
        returned += item.action == u"归还"_s;
        renewed += item.action == u"续借"_s;
    }
    slip.rule();
    slip.pieces(countPieces(lent, returned, renewed), size);
    // The reminder appears only when some book goes home with the reader.
    if (lent || renewed)
        slip.text(u"请按期还书，爱护图书。"_s, size);
}

double printableWidth(double widthMm)
{
    // The printable line sits in the middle of the roll.
    const double printable = widthMm >= 80 ? printableWidthMm(ReceiptPaper::Roll80)
                                           : printableWidthMm(ReceiptPaper::Roll58);
    // Example: 80 mm paper gives 72, 58 mm gives 48, and a 40 mm roll gives 40, because the
    // printable width never exceeds the paper.
    return std::min(printable, widthMm);
}

} // namespace

double paintReceipt(QPainter *painter, const Receipt &receipt, double widthMm, double dotsPerMm)
{
    const double body = printableWidth(widthMm);
    // The left offset is half of the unprintable rest, e.g. (80 − 72) / 2 = 4 mm; the scale is the
    // body width over 48, so 80 mm paper lays out at 1.5 times the 58 mm sizes.
    SlipWriter slip(painter, (widthMm - body) / 2, body, dotsPerMm);
    // Text sizes grow with the roll: an 80 mm slip is read at arm's length too.
    layOutReceipt(slip, receipt, body / printableWidthMm(ReceiptPaper::Roll58));
    return slip.heightMm();
}

QStringList receiptLines(const Receipt &receipt, double widthMm)
{
    // The PDF's resolution: the breaks fall where they fall on the slip.
    const double dotsPerMm = 300 / 25.4;
    const double body = printableWidth(widthMm);
    // With no painter, the writer only breaks and records lines, so the wrapping can be read
    // without drawing anything.
    SlipWriter slip(nullptr, (widthMm - body) / 2, body, dotsPerMm);
    layOutReceipt(slip, receipt, body / printableWidthMm(ReceiptPaper::Roll58));
    return slip.lines();
}

bool writeReceiptPdf(const Receipt &receipt, ReceiptPaper paper, const QString &path)
{
    constexpr int kDotsPerInch = 300;
    const double dotsPerMm = kDotsPerInch / 25.4;
    const double width = paperWidthMm(paper);
    // A first pass without a painter measures the slip's height, because the page size must be set
    // before painting starts.
    const double height = paintReceipt(nullptr, receipt, width, dotsPerMm);
    // Whole or not at all: a half-written slip is no proof of anything.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The writer and the painter live in this block, so both are destroyed before commit().
        QPdfWriter pdf(&file);
        pdf.setResolution(kDotsPerInch);
        pdf.setTitle(u"借还凭条"_s);
        pdf.setCreator(u"松涛竹韵图书管理系统"_s);
        // ExactMatch keeps the measured size instead of matching it to a nearby standard paper
        // size.
        pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Millimeter, u"借还凭条"_s,
                                  QPageSize::ExactMatch));
        // No page margins, because the layout places its own margins.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        // Returning without commit() leaves the target file as it was, since QSaveFile discards
        // uncommitted writes.
        if (!painter.begin(&pdf))
            return false;
        painter.setRenderHint(QPainter::Antialiasing);
        paintReceipt(&painter, receipt, width, dotsPerMm);
        if (!painter.end())
            return false;
    }
    return file.commit();
}

} // namespace songtao
