/*
 * Turns the text of a workbook's XML parts into Qt values: UTF-8 to QString, trimmed text, boolean
 * attributes, the _xHHHH_ escapes of cell text, and ISO dates as serial day numbers. StringItem
 * collects raw bytes in a std::string while the parse runs and converts and unescapes them only
 * once, in result(), so an item split over many runs and text events is decoded in one pass.
 */
#include "workbook/xmltext.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace songtao::xlsx {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    // Only space, tab, CR and LF count as blanks. An empty or all-blank text gives an empty view;
    // otherwise a non-blank character exists, so find_last_not_of cannot return npos below.
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool isTrue(std::string_view value)
{
    return value == "1" || value == "true";
}

QString unescapeText(QString text)
{
    qsizetype at = text.indexOf(u"_x"_s);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    // Each escape is seven units long (_xHHHH_), so a match too close to the end to hold one stops
    // the loop and the rest is copied unchanged. Example: in "a_x000D_b" the match at 1 reads
    // "000D", yields U+000D, and copying resumes at 8.
    while (at >= 0 && at + 7 <= text.size()) {
        bool hex = text[at + 6] == u'_';
        const char16_t unit =
            hex ? char16_t(QStringView(text).sliced(at + 2, 4).toUShort(&hex, 16)) : char16_t(0);
        // Half of a surrogate pair alone is no character: left as written.
        if (hex && !QChar::isSurrogate(unit)) {
            out += QStringView(text).sliced(done, at - done);
            out += QChar(unit);
            done = at + 7;
            at = text.indexOf(u"_x"_s, done);
        } else {
            // A rejected match moves on by only one unit, so an "_x" that starts inside it can
            // still be found.
            at = text.indexOf(u"_x"_s, at + 1);
        }
    }
    out += QStringView(text).sliced(done);
    return out;
}

std::optional<double> isoSerial(const QString &text, bool date1904)
{
    // The wall-clock time as written: a workbook's dates have no zone.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid()) {
        // Rebuilding from the date and time fields as UTC drops any offset or daylight saving, so
        // msecsTo below counts whole wall-clock days.
        moment = QDateTime(moment.date(), moment.time(), Qt::UTC);
    } else {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        moment = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    const QDateTime epoch(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Example: a moment 60 days and 6 hours after the 1900 epoch gives 60.25. That is below 61, so
    // it becomes 59.25.
    double serial = double(epoch.msecsTo(moment)) / 86400000.0;
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && serial < 61)
        serial -= 1;
    // Anything before the epoch gives nothing. In the 1900 system this includes the epoch day
    // itself, because the shift above takes it to -1.
    return serial >= 0 ? std::optional(serial) : std::nullopt;
}

QString StringItem::result() const
{
    return unescapeText(fromUtf8(m_text));
}

} // namespace songtao::xlsx
