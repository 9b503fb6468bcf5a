#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace songtao {

// One value of an exported table as a spreadsheet should hold it: a text
// kept exactly as written (a book number keeps its leading zeros), a number
// that can be added up, or a day that sorts and counts as one.
struct TableCell
{
    enum class Kind : quint8 { Text, Number, Date };

    Kind kind = Kind::Text;
    QString text;
    double number = 0;
    QDate date;

    static TableCell ofText(const QString &text) { return {Kind::Text, text, 0, {}}; }
    static TableCell ofNumber(double number) { return {Kind::Number, {}, number, {}}; }
    // A day that is not one (an unreadable stored date) stays an empty cell.
    static TableCell ofDate(QDate date)
    {
        return date.isValid() ? TableCell{Kind::Date, {}, 0, date} : TableCell{};
    }

    // The value as a page or a plain list shows it: numbers in their
    // shortest form, days as YYYY-MM-DD.
    QString displayText() const;
    bool isEmpty() const { return kind == Kind::Text && text.isEmpty(); }

    friend bool operator==(const TableCell &, const TableCell &) = default;
};

using TableRow = QList<TableCell>;

// One sheet of an exported workbook: its name and rows, the headings first.
struct TableSheet
{
    QString name;
    QList<TableRow> rows;
};

// A row of texts, such as the headings.
TableRow textRow(const QStringList &texts);

} // namespace songtao
