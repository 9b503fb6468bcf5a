#pragma once

#include <QString>

namespace songtao {

class Dialogs;
class WorkbookLink;
enum class WorkbookFormat;

// The note for a workbook whose name says one format while its content is
// the other: it was read by its content, which the librarian should know
// before sending it on to someone whose program goes by the name.
QString misnamedWorkbookText(WorkbookFormat read);

// Shows that note (a box in the window, a line on standard error for a
// command) when the connected file is misnamed; nothing otherwise.
void noteMisnamedWorkbook(const WorkbookLink &link, Dialogs &dialogs);

} // namespace songtao
