#pragma once

#include "circulation/scandesk.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QFontMetricsF;
class QPainter;

namespace songtao {

// One book of a slip: what happened to it at the counter.
struct ReceiptItem
{
    QString action; // 借出, 归还 or 续借
    QString bookNumber;
    QString title;
    QString dueDate; // of a lending or renewal, as the loan list writes it
};

// 借还凭条: one reader's transaction at the scan desk, for the pupil (or
// the parent who asks) to keep.
struct Receipt
{
    QString schoolName;
    QString cardNumber;
    QString readerName; // class and name
    QDateTime printedAt;
    QList<ReceiptItem> items;
};

// Gathers the scans of one reader into a slip. A transaction ends when a
// scan acts for another reader (a card, or a return from another holder)
// or when the desk ends the current reader; a refused scan is no part of it.
class ReceiptCollector
{
public:
    // Takes the scan; the slip of the transaction it ended, if any.
    std::optional<Receipt> add(const ScanResult &result);
    // Ends the open transaction; its slip when anything happened in it.
    std::optional<Receipt> finish();
    // A transaction has begun and not ended.
    bool isOpen() const { return m_open.has_value(); }

private:
    std::optional<Receipt> m_open;
};

// Receipt printers take rolls of these widths; the printable line is
// narrower by the printer's margins.
enum class ReceiptPaper { Roll58, Roll80 };
double paperWidthMm(ReceiptPaper paper);
double printableWidthMm(ReceiptPaper paper);

// The pieces of a slip's line that are never broken inside: a run of Latin
// letters and digits (a book number, a date's figures, a count) with the
// spaces after it, or one other character; punctuation stays with what it
// opens or closes, so no line starts with "，" or "》" nor ends with "《".
QStringList slipPieces(const QString &text);
// Fills lines no wider than `width` with whole pieces; a piece wider than a
// line by itself is broken between characters.
QStringList breakSlipLine(const QStringList &pieces, const QFontMetricsF &metrics, double width);
// The counts line, "本次借出 n 本，归还 n 本，续借 n 本", as pieces that
// break only after a "，": no count is torn from its "本".
QStringList countPieces(int lent, int returned, int renewed);

// Every line of the slip as laid out on a page `widthMm` wide, top down.
QStringList receiptLines(const Receipt &receipt, double widthMm);

// Draws the slip top down on a page `widthMm` wide, at `dotsPerMm` of the
// device; gives the height it took, in millimetres. With no painter,
// only measures.
double paintReceipt(QPainter *painter, const Receipt &receipt, double widthMm, double dotsPerMm);

// The slip as a one-page PDF the width of the roll and the length of the
// slip; false when the file cannot be written.
bool writeReceiptPdf(const Receipt &receipt, ReceiptPaper paper, const QString &path);

} // namespace songtao
