/*
 * Sends a finished slip where the desk's saved mode says, either to a receipt printer or to a PDF
 * file in a folder, and keeps that mode and the printer's name in QSettings. issueReceipt is the
 * entry point. For a printer mode it hands off to printOnPrinter, which first runs paintReceipt
 * with no painter to measure the slip, sizes the page to that length, and then paints. Every
 * outcome comes back as a string: empty when done, else a message for the log.
 */
#include "circulation/receiptoutput.h"

#include "common/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kModeKey = u"scanDesk/receipt"_s;
const QString kPrinterKey = u"scanDesk/receiptPrinter"_s;
// The mode is stored by name, and the names are listed in ReceiptMode's order, so a name's index
// is the enum value.
const QStringList kModeNames = {u"off"_s, u"printer58"_s, u"printer80"_s, u"pdf58"_s, u"pdf80"_s};

QString printOnPrinter(const Receipt &receipt, ReceiptPaper paper)
{
    // An empty saved name means the system's default printer; a saved name that no longer exists
    // gives a null QPrinterInfo and a message.
    const QString name = savedReceiptPrinter();
    const QPrinterInfo info =
        name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return name.isEmpty() ? u"没有可用的打印机"_s : u"找不到凭条打印机："_s + name;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(u"借还凭条"_s);
    // QPrinter reports dots per inch, and dividing by 25.4 gives dots per millimetre; for example,
    // 600 dpi comes to about 23.6 dots/mm.
    const double dotsPerMm = printer.resolution() / 25.4;
    const double width = paperWidthMm(paper);
    // A roll has no page length: the page is as long as the slip.
    const double height = paintReceipt(nullptr, receipt, width, dotsPerMm);
    // Full page with zero margins puts paintReceipt's origin at the paper's edge, and ExactMatch
    // keeps the custom length rather than a nearby standard size.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Millimeter, u"借还凭条"_s,
                                  QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return u"凭条打印机无法打印："_s + info.printerName();
    paintReceipt(&painter, receipt, width, dotsPerMm);
    return painter.end() ? QString() : u"凭条打印失败："_s + info.printerName();
}

} // namespace

QStringList receiptModeTexts()
{
    return {u"不打印凭条"_s, u"凭条：58 毫米打印机"_s, u"凭条：80 毫米打印机"_s,
            u"凭条：存为 PDF（58 毫米）"_s, u"凭条：存为 PDF（80 毫米）"_s};
}

ReceiptMode savedReceiptMode()
{
    const qsizetype index = kModeNames.indexOf(QSettings().value(kModeKey).toString());
    // A missing or unknown stored name gives index -1, which falls back to Off.
    return index < 0 ? ReceiptMode::Off : ReceiptMode(index);
}

void saveReceiptMode(ReceiptMode mode)
{
    QSettings settings;
    settings.setValue(kModeKey, kModeNames.value(int(mode)));
}

QString savedReceiptPrinter()
{
    return QSettings().value(kPrinterKey).toString();
}

void saveReceiptPrinter(const QString &name)
{
    QSettings settings;
    settings.setValue(kPrinterKey, name);
}

std::optional<QString> askReceiptPrinter(Dialogs &dialogs, QStringList printers,
                                         const QString &current)
{
    if (printers.isEmpty())
        return std::nullopt;
    // Only a `current` found past the front is moved; when it is already first or absent (-1), the
    // list is left as it is.
    if (const qsizetype at = printers.indexOf(current); at > 0)
        printers.move(at, 0);
    const int chosen = dialogs.chooseItem(u"凭条用哪一台打印机打印？"_s, u"凭条打印机"_s, printers);
    if (chosen < 0 || chosen >= printers.size())
        return std::nullopt;
    return printers[chosen];
}

QString issueReceipt(const Receipt &receipt, ReceiptMode mode, const QString &pdfFolder)
{
    switch (mode) {
    case ReceiptMode::Off:
        return {};
    case ReceiptMode::Printer58:
        return printOnPrinter(receipt, ReceiptPaper::Roll58);
    case ReceiptMode::Printer80:
        return printOnPrinter(receipt, ReceiptPaper::Roll80);
    case ReceiptMode::Pdf58:
    case ReceiptMode::Pdf80:
        break;
    }
    if (!QDir().mkpath(pdfFolder))
        return u"无法建立凭条文件夹："_s + pdfFolder;
    // A card number may hold what no file name can; the time tells slips apart.
    QString card = receipt.cardNumber;
    // Every character outside letters, digits, '_' and '-' becomes '_', so "A/12 3" turns into
    // "A_12_3".
    card.replace(QRegularExpression(u"[^0-9A-Za-z_-]"_s), u"_"_s);
    QString path = QDir(pdfFolder).filePath(
        u"凭条_"_s + receipt.printedAt.toString(u"yyyyMMdd-HHmmss"_s) + u'_' + card + u".pdf"_s);
    // Two slips for one card within the same second would share a name, so _2, _3 and so on are
    // tried until a free name turns up.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path =
            QDir(pdfFolder).filePath(u"凭条_"_s + receipt.printedAt.toString(u"yyyyMMdd-HHmmss"_s)
                                     + u'_' + card + u'_' + QString::number(n) + u".pdf"_s);
    // Only the two PDF modes reach this line, because the switch has already returned for every
    // other mode.
    const ReceiptPaper paper =
        mode == ReceiptMode::Pdf58 ? ReceiptPaper::Roll58 : ReceiptPaper::Roll80;
    return writeReceiptPdf(receipt, paper, path) ? QString() : u"凭条未能存为 PDF："_s + path;
}

} // namespace songtao
