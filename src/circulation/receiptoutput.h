#pragma once

#include "circulation/receipt.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Dialogs;

// Where the scan desk sends each slip: nowhere (the default), a receipt
// printer of either roll, or a PDF of either width in the library's 凭条
// folder. Kept in this desk's own settings: one desk has the printer, the
// next may not.
enum class ReceiptMode { Off, Printer58, Printer80, Pdf58, Pdf80 };

// The choices as the scan page lists them, in ReceiptMode's order.
QStringList receiptModeTexts();
ReceiptMode savedReceiptMode();
void saveReceiptMode(ReceiptMode mode);
// The printer the desk prints slips on: its name, empty for the system's
// default printer.
QString savedReceiptPrinter();
void saveReceiptPrinter(const QString &name);
// Asks which of `printers` takes the slips, `current` (the saved one, else
// the system's default) offered first: a school's receipt printer is
// seldom its default one. Nothing when there is none to choose or the box
// was closed.
std::optional<QString> askReceiptPrinter(Dialogs &dialogs, QStringList printers,
                                         const QString &current);

// Sends the slip as `mode` says; `pdfFolder` takes the PDFs, named by the
// time and card. Empty when done, else what went wrong (for the log line).
QString issueReceipt(const Receipt &receipt, ReceiptMode mode, const QString &pdfFolder);

} // namespace songtao
