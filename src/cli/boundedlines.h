#pragma once

#include <QByteArray>
#include <QString>

namespace songtao::cli {

// Lines of UTF-8 text from a file descriptor (standard input: a scanner, a
// pipe, a redirected file), each handed over as soon as its line end has
// arrived. A line longer than the cap is never held whole: its bytes are
// dropped as they come, and it is reported as too long, so a 100 MB line
// costs no more memory than a short one.
class BoundedLines
{
public:
    BoundedLines(int fd, qsizetype maxCharacters);

    enum class Next {
        Line, // `line` holds the next line, without its "\n"
        TooLong, // a line past the cap was skipped
        End,
        Failed, // the descriptor could not be read
    };
    Next next(QString &line);
    // The number of the line last handed over or skipped, from 1.
    qint64 lineNumber() const { return m_lineNumber; }

private:
    bool fill();

    int m_fd;
    qsizetype m_maxCharacters;
    qsizetype m_maxBytes;
    QByteArray m_pending;
    bool m_skipping = false;
    bool m_atEnd = false;
    qint64 m_lineNumber = 0;
};

} // namespace songtao::cli
