#pragma once

#include "records/marcfile.h"
#include "transfer/importlimits.h"
#include "transfer/importreport.h"

#include <QString>

namespace songtao {

class Clock;
class Dialogs;
class Session;
class StatusView;

struct MarcImportOptions
{
    MarcEncoding encoding = MarcEncoding::Detect;
    // Numbers the records that bring no 图书编号, in file order, from this
    // one on ("A00100", "A00101", …); without it they are left out.
    QString firstNumber;
    // The shelf (书架名称) of every book of the file, when given.
    QString shelf;
};

// Whether a file is to be read as MARC records, by its name (.mrc, .iso,
// .marc, .xml): the books page's import takes workbooks and MARC files.
bool isMarcFileName(const QString &path);

// Why `number` cannot start the numbering of --first-number (it must end in
// digits), or empty.
QString firstNumberRefusal(const QString &number);

// The number after `number`: its final digits counted up in their width
// ("A00109" → "A00110", "A99" → "A100").
QString nextBookNumber(const QString &number);

// Imports the books of a MARC file (ISO 2709 or MARCXML, CNMARC or
// MARC 21) by the mapping of docs/marc.md, through the same steps as a
// workbook (storeIncomingBooks): a damaged file is refused whole before the
// backup; a record without a number, or of neither format, is listed.
ImportReport importMarc(Session &session, Dialogs &dialogs, const Clock &clock, const QString &path,
                        const MarcImportOptions &options, StatusView &status,
                        LargeImport large = LargeImport::Ask);

} // namespace songtao
