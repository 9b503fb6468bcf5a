#pragma once

#include <QStringList>

class QTextStream;

namespace songtao::cli {

// Tables on standard output: one line per row, fields separated by tabs,
// "\n" line ends. A tab or line break inside a value becomes a space, so
// every line stays one row of the same columns.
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
