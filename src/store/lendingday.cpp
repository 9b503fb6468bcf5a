#include "store/lendingday.h"

#include "common/datetimetext.h"
#include "common/gbk.h"

#include <QByteArray>
#include <QHash>

#include <optional>

#include <sqlite3.h>

namespace songtao {
namespace {

// Texts in the form lending writes them are read straight from their GBK
// bytes; any other form goes through the program's date reader, once per
// distinct text and connection.
using DayCache = QHash<QByteArray, int>;

constexpr int kNoDay = 0;

int dayNumber(QDate day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

int readDay(QByteArrayView bytes)
{
    const QDateTime moment = parseDateTimeText(fromGbk(bytes));
    return moment == invalidDateTime() ? kNoDay : dayNumber(moment.date());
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
        return kNoDay;
    return fields[0] * 10000 + fields[1] * 100 + fields[2];
}

void lentDayFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArrayView bytes(text, sqlite3_value_bytes(argv[0]));
    std::optional<int> day = writtenDay(bytes);
    if (!day) {
        auto *cache = static_cast<DayCache *>(sqlite3_user_data(context));
        auto found = cache->constFind(bytes.toByteArray());
        if (found == cache->constEnd())
            found = cache->insert(bytes.toByteArray(), readDay(bytes));
        day = *found;
    }
    if (*day == kNoDay)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, *day);
}

} // namespace

bool registerLendingDay(sqlite3 *connection)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(connection, "lent_day", 1, flags, new DayCache,
                                      lentDayFunction, nullptr, nullptr,
                                      [](void *cache) { delete static_cast<DayCache *>(cache); })
        == SQLITE_OK;
}

} // namespace songtao
