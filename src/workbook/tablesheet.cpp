/*
 * Renders a table cell as display text according to its kind, and builds a row of text cells from
 * a list of strings, such as the headings.
 */
#include "workbook/tablesheet.h"

#include "workbook/cellformat.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QString TableCell::displayText() const
{
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Number:
        return xls::shortestNumberText(number);
    case Kind::Date:
        return date.toString(u"yyyy-MM-dd"_s);
    }
    // Reached only for a kind value outside the three named ones, which gives an empty text.
    return {};
}

TableRow textRow(const QStringList &texts)
{
    TableRow row;
    row.reserve(texts.size());
    for (const QString &text : texts)
        row.append(TableCell::ofText(text));
    return row;
}

} // namespace songtao
