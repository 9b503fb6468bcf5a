#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

namespace songtao {

// The day a stored date text names, as the integer yyyymmdd. Dates are
// stored as texts like "2016年3月21日", which neither sort nor compare as
// days, so lendings are picked by date here, on both engines, with the
// program's one date reader: a date counts exactly when the pages read it
// as one. Texts in the form lending writes them are read straight from
// their GBK bytes; any other form goes through the date reader once per
// distinct text.
class LendingDays
{
public:
    static constexpr int kNoDay = 0;

    // kNoDay for a text that is no date.
    int dayOf(QByteArrayView stored);

private:
    QHash<QByteArray, int> m_cache;
};

} // namespace songtao
