#include "cli/tsv.h"

#include <QTextStream>

namespace songtao::cli {

namespace {

// Python's str.splitlines(), awk with RS set, spreadsheets and editors each
// end a line or a record at some of these; NUL ends a C string early.
bool splitsLines(QChar c)
{
    switch (c.unicode()) {
    case u'\0':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString tsvField(QString value)
{
    for (QChar &c : value) {
        if (splitsLines(c))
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
