#include "cli/boundedlines.h"

#include <cerrno>
#include <unistd.h>

namespace songtao::cli {
namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;

} // namespace

// A UTF-16 unit takes at most three bytes of UTF-8 (a pair of them four),
// so a line of more bytes than three per allowed unit is too long unread.
BoundedLines::BoundedLines(int fd, qsizetype maxCharacters)
    : m_fd(fd), m_maxCharacters(maxCharacters), m_maxBytes(3 * maxCharacters + 1)
{ }

bool BoundedLines::fill()
{
    const qsizetype had = m_pending.size();
    m_pending.resize(had + kChunkBytes);
    ssize_t got = 0;
    do {
        got = ::read(m_fd, m_pending.data() + had, size_t(kChunkBytes));
    } while (got < 0 && errno == EINTR);
    m_pending.resize(had + std::max<qsizetype>(got, 0));
    if (got == 0)
        m_atEnd = true;
    return got >= 0;
}

BoundedLines::Next BoundedLines::next(QString &line)
{
    line.clear();
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0 || (m_atEnd && (!m_pending.isEmpty() || m_skipping))) {
            const qsizetype length = end >= 0 ? end : m_pending.size();
            const bool skipped = m_skipping || length > m_maxBytes;
            if (!skipped)
                line = QString::fromUtf8(m_pending.constData(), length);
            m_pending.remove(0, end >= 0 ? end + 1 : m_pending.size());
            m_skipping = false;
            ++m_lineNumber;
            if (skipped || line.size() > m_maxCharacters) {
                line.clear();
                return Next::TooLong;
            }
            return Next::Line;
        }
        if (m_atEnd)
            return Next::End;
        // No line end yet: a line already past the cap is dropped as it comes.
        if (m_pending.size() > m_maxBytes) {
            m_skipping = true;
            m_pending.clear();
        }
        if (!fill())
            return Next::Failed;
    }
}

} // namespace songtao::cli
