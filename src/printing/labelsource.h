#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

// The book numbers of a workbook laid out as the book import reads one
// (worksheet "Sheet1", a heading "图书编号"): the new books of a delivery,
// labelled straight from the list they came with. In sheet order, each once;
// nothing when the file cannot be read as such a workbook.
std::optional<QStringList> bookNumbersInWorkbook(const QString &path);

} // namespace songtao
