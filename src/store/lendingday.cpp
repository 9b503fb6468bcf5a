#include "store/lendingday.h"

#include "common/datetimetext.h"
#include "common/gbk.h"

#include <QByteArray>
#include <QHash>

#include <optional>

namespace songtao {
namespace {

int dayNumber(QDate day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

int readDay(QByteArrayView bytes)
{
    const QDateTime moment = parseDateTimeText(fromGbk(bytes));
    return moment == invalidDateTime() ? LendingDays::kNoDay : dayNumber(moment.date());
}

// "2016年3月21日" exactly: 1 to 4 digits and 年, 1 or 2 and 月, 1 or 2 and
// 日; nothing for any other text. The date reader reads these texts alike.
std::optional<int> writtenDay(QByteArrayView bytes)
{
    static const char *const marks[] = {"\xC4\xEA", "\xD4\xC2", "\xC8\xD5"}; // 年 月 日
    constexpr int maxDigits[] = {4, 2, 2};
    int fields[3] = {};
    qsizetype at = 0;
    for (int part = 0; part < 3; ++part) {
        const qsizetype start = at;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
            fields[part] = fields[part] * 10 + (bytes[at++] - '0');
        if (at == start || at - start > maxDigits[part] || at + 2 > bytes.size()
            || bytes[at] != marks[part][0] || bytes[at + 1] != marks[part][1])
            return std::nullopt;
        at += 2;
    }
    if (at != bytes.size())
        return std::nullopt;
    if (!QDate::isValid(fields[0], fields[1], fields[2]) || fields[0] < 100)
        return LendingDays::kNoDay;
    return fields[0] * 10000 + fields[1] * 100 + fields[2];
}

} // namespace

int LendingDays::dayOf(QByteArrayView stored)
{
    if (const std::optional<int> day = writtenDay(stored))
        return *day;
    // Looked up by value, not through an iterator: GCC at -O3 takes QHash's
    // inlined iterator for one that may be null and warns inside Qt's header.
    constexpr int kUnread = -1;
    const QByteArray key = stored.toByteArray();
    if (const int cached = m_cache.value(key, kUnread); cached != kUnread)
        return cached;
    const int day = readDay(stored);
    m_cache.insert(key, day);
    return day;
}

} // namespace songtao
