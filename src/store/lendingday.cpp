#include "store/lendingday.h"

#include "common/datetimetext.h"
#include "common/gbk.h"

#include <QByteArray>
#include <QHash>

#include <sqlite3.h>

namespace songtao {
namespace {

// A year of lendings holds a few hundred distinct date texts among tens of
// thousands of rows, so each text is read once per connection.
using DayCache = QHash<QByteArray, int>;

int dayNumber(QByteArrayView bytes)
{
    const QDateTime moment = parseDateTimeText(fromGbk(bytes));
    if (moment == invalidDateTime())
        return 0;
    const QDate day = moment.date();
    return day.year() * 10000 + day.month() * 100 + day.day();
}

void lentDayFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArrayView bytes(text, sqlite3_value_bytes(argv[0]));
    auto *cache = static_cast<DayCache *>(sqlite3_user_data(context));
    auto found = cache->constFind(bytes.toByteArray());
    if (found == cache->constEnd())
        found = cache->insert(bytes.toByteArray(), dayNumber(bytes));
    if (*found == 0)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, *found);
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
