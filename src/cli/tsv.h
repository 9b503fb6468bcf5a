#pragma once

#include <QStringList>

class QTextStream;

namespace songtao::cli {

// Tables on standard output: one line per row, fields separated by tabs,
// "\n" line ends. A tab, NUL or any character some reader takes for a line
// or record end (\n \r \v \f, U+001C..U+001E, U+0085, U+2028, U+2029)
// becomes a space inside a value, so every line stays one row of the same
// columns for every reader.
class TsvWriter
{
public:
    explicit TsvWriter(QTextStream &out) : m_out(out) { }
    void row(const QStringList &fields);

private:
    QTextStream &m_out;
};

QString tsvField(QString value);

} // namespace songtao::cli
