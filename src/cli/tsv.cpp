#include "cli/tsv.h"

#include <QTextStream>

namespace songtao::cli {

QString tsvField(QString value)
{
    for (QChar &c : value) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return value;
}

void TsvWriter::row(const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_out << u'\t';
        m_out << tsvField(fields[i]);
    }
    m_out << u'\n';
}

} // namespace songtao::cli
